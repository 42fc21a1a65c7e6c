/*
 * Builds the About dialog from a TAboutInfo: a 64-pixel program picture beside a column of labels
 * (bold product name, maker line, clickable web address, version, build date), with one OK button
 * below that accepts the dialog.
 */
#include "ui/AboutDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/QtText.h"

namespace sorvel::ui {

TFAbout::TFAbout(QWidget* parent, const TAboutInfo& info) : QDialog(parent) {
    setObjectName("TFAbout");
    setWindowTitle("About");
    auto* picture = new QLabel;
    picture->setPixmap(QIcon(":/sorvel/sorvel.png").pixmap(64, 64));
    picture->setAlignment(Qt::AlignTop);

    lblProduct = new QLabel(Q(info.ProductName));
    QFont bold = lblProduct->font();
    bold.setBold(true);
    lblProduct->setFont(bold);
    lblMaker = new QLabel(Q(info.MakerLine));
    // The address is HTML-escaped both as link target and as shown text, because the label renders
    // it as rich text.
    lblLink = new QLabel("<a href=\"" + Q(info.WebAddress).toHtmlEscaped() + "\">" + Q(info.WebAddress).toHtmlEscaped() + "</a>");
    lblLink->setObjectName("lblLink");
    lblLink->setTextFormat(Qt::RichText);
    lblLink->setOpenExternalLinks(true);  // the desktop's browser
    lblVersion = new QLabel("Version: " + Q(info.Version));
    lblBuildDate = new QLabel("Build Date: " + Q(info.BuildDate));

    auto* text = new QVBoxLayout;
    for (QLabel* l : {lblProduct, lblMaker, lblLink, lblVersion, lblBuildDate}) text->addWidget(l);
    // The trailing stretch keeps the labels packed at the top of their column.
    text->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(picture);
    // Stretch factor 1 gives the text column all extra width; the picture keeps its own size.
    row->addLayout(text, 1);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOK");
    // As the default button, OK is pressed by Return.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

}  // namespace sorvel::ui
