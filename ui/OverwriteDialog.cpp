/*
 * Asks whether an extracted item may replace an existing file. It shows the file's name and
 * folder, a grid comparing the size and date of both files, and six answer buttons. Each button
 * stores its TOverwriteAnswer in m_answer and closes the dialog, and the caller reads the answer
 * back with Answer(). Skip is the default button and starts with the focus.
 */
#include "ui/OverwriteDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/FileNames.h"
#include "ui/QtText.h"

namespace sorvel::ui {
namespace {

// The number is grouped as the user's locale writes numbers, and the word is singular only for
// exactly one: 1 gives "1 byte", and 2048 gives "2,048 bytes" in an English locale.
QString SizeText(uint64_t size) {
    return QLocale().toString(qulonglong(size)) + (size == 1 ? " byte" : " bytes");
}

}  // namespace

TFOverwrite::TFOverwrite(QWidget* parent, const TOverwriteQuestion& q) : QDialog(parent) {
    setObjectName("TFOverwrite");
    setWindowTitle("Replace File?");
    const QString name = QPath(NamePart(q.FileName));
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto* heading = new QLabel(QString("The folder already holds a file named \"%1\".").arg(name.toHtmlEscaped()));
    heading->setObjectName("labHeading");
    heading->setWordWrap(true);
    auto* folder = new QLabel(QPath(DirectoryPart(q.FileName)));
    folder->setObjectName("labFolder");
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* facts = new QGridLayout;
    // Adds grid row r: a bold caption, the size aligned right, and the date, or "date unknown"
    // when the text is empty. The name prefix gives object names such as labExistingSize and
    // labExistingModified.
    const auto row = [facts](int r, const QString& what, uint64_t size, const std::string& modified, const char* name) {
        auto* caption = new QLabel("<b>" + what + "</b>");
        auto* sizeLabel = new QLabel(SizeText(size));
        sizeLabel->setObjectName(QString(name) + "Size");
        auto* dateLabel = new QLabel(modified.empty() ? QString("date unknown") : "modified " + Q(modified));
        dateLabel->setObjectName(QString(name) + "Modified");
        facts->addWidget(caption, r, 0);
        facts->addWidget(sizeLabel, r, 1, Qt::AlignRight);
        facts->addWidget(dateLabel, r, 2);
    };
    row(0, "Existing file:", q.ExistingSize, q.ExistingModified, "labExisting");
    row(1, "From the archive:", q.NewSize, q.NewModified, "labNew");
    facts->setHorizontalSpacing(16);

    // Cancel rejects and every other answer accepts, so the result code alone tells a cancelled
    // command. Esc and the close button reject without any click, which leaves m_answer at its
    // starting Cancel.
    const auto button = [this](const char* caption, const char* objectName, TOverwriteAnswer answer) {
        auto* b = new QPushButton(caption);
        b->setObjectName(objectName);
        // Switched off so that a button merely holding the focus does not become the Enter target;
        // only Skip gets that role below.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, answer] {
            m_answer = answer;
            if (answer == TOverwriteAnswer::Cancel) reject();
            else accept();
        });
        return b;
    };
    btnReplace = button("&Replace", "btnReplace", TOverwriteAnswer::Replace);
    btnSkip = button("&Skip", "btnSkip", TOverwriteAnswer::Skip);
    btnKeepBoth = button("&Keep both", "btnKeepBoth", TOverwriteAnswer::KeepBoth);
    // The tooltip shows only the name part of the other name the item would be given.
    btnKeepBoth->setToolTip("Extract it as \"" + QPath(NamePart(q.KeepBothName)) + "\"");
    btnReplaceAll = button("Replace &all", "btnReplaceAll", TOverwriteAnswer::ReplaceAll);
    btnSkipAll = button("Skip a&ll", "btnSkipAll", TOverwriteAnswer::SkipAll);
    btnCancel = button("&Cancel", "btnCancel", TOverwriteAnswer::Cancel);
    // Enter keeps what is there: the answer that loses nothing.
    btnSkip->setDefault(true);
    btnSkip->setAutoDefault(true);

    auto* text = new QVBoxLayout;
    text->addWidget(heading);
    text->addWidget(folder);
    text->addSpacing(6);
    text->addLayout(facts);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnReplace, btnSkip, btnKeepBoth, btnReplaceAll, btnSkipAll}) buttons->addWidget(b);
    // The stretch pushes Cancel to the right end, apart from the five answers.
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    btnSkip->setFocus();
}

}  // namespace sorvel::ui
