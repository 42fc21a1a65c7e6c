/*
 * Implements the help window: a top-level widget with a text browser and Contents and Close
 * buttons, created once and reused. Open loads a file only when it differs from the shown one,
 * makes the window modal or non-modal to match whether a modal dialog is active, and scrolls to
 * the anchor for the context number.
 */
#include "ui/HelpViewer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/QtText.h"

namespace sorvel::ui {

THelpViewer::THelpViewer() : QWidget(nullptr, Qt::Window) {
    setObjectName("THelpViewer");
    setWindowTitle("Help");
    // Closing only hides the window, so the one object survives every close and keeps its loaded
    // file.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_browser = new QTextBrowser;
    m_browser->setObjectName("HelpBrowser");
    // External links go to the desktop's handler.
    m_browser->setOpenExternalLinks(true);
    m_browser->document()->setDocumentMargin(12);
    auto* buttons = new QDialogButtonBox;
    m_contents = buttons->addButton("C&ontents", QDialogButtonBox::ActionRole);
    m_contents->setObjectName("btnHelpContents");
    m_close = buttons->addButton("&Close", QDialogButtonBox::RejectRole);
    m_close->setObjectName("btnHelpClose");
    connect(m_contents, &QPushButton::clicked, this, [this] { m_browser->scrollToAnchor("contents"); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addWidget(buttons);
    resize(680, 520);
}

void THelpViewer::Open(const std::string& fileName, int context) {
    // The help files are HTML whatever their extension.
    const QUrl url = QUrl::fromLocalFile(QPath(fileName));
    // Comparing URLs means the file is not read again for each request on the same help.
    if (m_browser->source() != url) m_browser->setSource(url, QTextDocument::HtmlResource);
    // Asked for from a modal dialog, the viewer must be modal itself to be usable: the dialog blocks
    // every other window. Modality can change only while the window is hidden.
    const Qt::WindowModality modality = QApplication::activeModalWidget() && QApplication::activeModalWidget() != this
                                            ? Qt::ApplicationModal
                                            : Qt::NonModal;
    // Help asked for from an open dialog makes the viewer application modal. A later request from
    // the main window with no dialog open makes it non-modal again.
    if (modality != windowModality()) {
        hide();
        setWindowModality(modality);
    }
    show();
    raise();
    activateWindow();
    // Context 1060 scrolls to the anchor "context1060".
    m_browser->scrollToAnchor("context" + QString::number(context));
    m_browser->setFocus();
}

void THelpViewer::keyPressEvent(QKeyEvent* event) {
    // Escape closes, and so hides, the viewer as it would a dialog; other keys go to QWidget.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace sorvel::ui
