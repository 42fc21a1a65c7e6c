// A small help viewer: an HTML help file shown at the section of a context number (the anchor
// "context<number>"). One window serves every request.
#pragma once
#include <QDialog>
#include <string>

class QTextBrowser;

namespace sorvel::ui {

class THelpViewer : public QDialog {
public:
    explicit THelpViewer(QWidget* parent);
    // Loads the file (when another than shown) and scrolls to the context's section.
    void Open(const std::string& fileName, int context);
    QTextBrowser* Browser() { return m_browser; }

private:
    QTextBrowser* m_browser;
};

}  // namespace sorvel::ui
