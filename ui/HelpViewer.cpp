#include "ui/HelpViewer.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/QtText.h"

namespace sorvel::ui {

THelpViewer::THelpViewer(QWidget* parent) : QDialog(parent) {
    setObjectName("THelpViewer");
    setWindowTitle("Help");
    setModal(false);
    m_browser = new QTextBrowser;
    m_browser->setObjectName("HelpBrowser");
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 480);
}

void THelpViewer::Open(const std::string& fileName, int context) {
    // The help files are HTML whatever their extension.
    const QUrl url = QUrl::fromLocalFile(QPath(fileName));
    if (m_browser->source() != url) m_browser->setSource(url, QTextDocument::HtmlResource);
    m_browser->scrollToAnchor("context" + QString::number(context));
    show();
    raise();
    activateWindow();
}

}  // namespace sorvel::ui
