// A small help viewer: an HTML help file shown at the section of a context number (the anchor
// "context<number>"). One window serves every request. It is a window of its own, not a child of the
// main window: help asked for from a modal dialog appears over that dialog and can be read, scrolled
// and closed while the dialog waits.
#pragma once
#include <QWidget>
#include <string>

class QPushButton;
class QTextBrowser;

namespace sorvel::ui {

class THelpViewer : public QWidget {
public:
    THelpViewer();
    // Loads the file (when another than shown) and scrolls to the context's section.
    void Open(const std::string& fileName, int context);
    QTextBrowser* Browser() { return m_browser; }
    QPushButton* ContentsButton() { return m_contents; }
    QPushButton* CloseButton() { return m_close; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTextBrowser* m_browser;
    QPushButton* m_contents;
    QPushButton* m_close;
};

}  // namespace sorvel::ui
