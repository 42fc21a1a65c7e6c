/*
 * Builds the small pieces the dialogs share: message boxes that each run modally under a
 * TArrowCursorScope and turn the clicked button into a result, a button row, a line edit joined
 * with a "..." button, the archive name field that reapplies the name rule on focus loss, the
 * compression and encryption groups, and the Tab order pass. The archive name field combines three
 * of these: WithBrowseButton for the row, an event filter owned by the edit for the focus rule,
 * and a save dialog that starts in the folder part of the current text. FollowLayoutOrder reads
 * the finished layout, so it has to run after every widget has been added.
 */
#include "ui/DialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QDialog>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include "app/FileNames.h"
#include "app/Names.h"
#include "app/dialogs/NewArchiveDialog.h"
#include "ui/QtText.h"

namespace sorvel::ui {

void ShowErrorBox(QWidget* parent, const std::string& text) {
    // The scope lives exactly as long as exec() runs, so a busy cursor set by a running command
    // shows as the arrow over the box and comes back once the box closes.
    TArrowCursorScope arrow;
    QMessageBox box(QMessageBox::Critical, kAppTitle, Q(text), QMessageBox::Ok, parent);
    box.exec();
}

QDialogButtonBox* MakeButtonRow(QWidget* parent, bool withHelp) {
    auto* box = new QDialogButtonBox(parent);
    QPushButton* ok = box->addButton("&OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOK");
    // OK is the default button, so Enter accepts the dialog unless a focused button takes the key
    // itself.
    ok->setDefault(true);
    box->addButton("&Cancel", QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
    if (withHelp) box->addButton("&Help", QDialogButtonBox::HelpRole)->setObjectName("btnHelp");
    return box;
}

QWidget* WithBrowseButton(QLineEdit* edit, const std::function<void()>& onBrowse) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch factor 1 gives all spare width to the edit, and the button keeps its natural size.
    layout->addWidget(edit, 1);
    auto* button = new QToolButton(row);
    button->setText("...");
    button->setAccessibleName("Browse");
    // The button's name is built from the edit's name. An edit named edtExtractTo gives
    // edtExtractToBrowse, so the edit has to be named before this call.
    button->setObjectName(edit->objectName() + "Browse");
    // With row as the context object, the connection goes away when the row is destroyed.
    QObject::connect(button, &QToolButton::clicked, row, onBrowse);
    layout->addWidget(button);
    return row;
}

void BrowseFolderInto(QLineEdit* edit) {
    const QString dir = QFileDialog::getExistingDirectory(edit->window(), "Select Directory", edit->text(),
                                                          QFileDialog::ShowDirsOnly);
    // An empty result means the user cancelled, so the field keeps its text.
    if (!dir.isEmpty()) edit->setText(dir);
}

namespace {

// Applies the ".kvx" rule to the watched field when it loses focus.
class TArchiveNameRuleFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false lets the focus-out event reach the edit as usual; the filter only adds
        // the rule on top of normal handling.
        if (event->type() == QEvent::FocusOut) ApplyArchiveNameRule(static_cast<QLineEdit*>(watched));
        return false;
    }
};

}  // namespace

void ApplyArchiveNameRule(QLineEdit* edit) {
    // A field of a dialog that can make a ZIP archive says so in its property "zipArchive".
    const QString fixed = QPath(NewArchiveFileNameOnLeave(SPath(edit->text()), edit->property("zipArchive").toBool()));
    // The text is set only when the rule changed it, so an unchanged name emits no textChanged and
    // the cursor stays where it is.
    if (fixed != edit->text()) edit->setText(fixed);
}

QWidget* ArchiveNameField(QLineEdit* edit, const QString& caption) {
    // The filter is parented to the edit, so it is deleted together with the edit and needs no
    // other owner.
    edit->installEventFilter(new TArchiveNameRuleFilter(edit));
    return WithBrowseButton(edit, [edit, caption] {
        // The save dialog starts in the folder of the current text, and the chosen name replaces
        // the whole field. This path does not apply the ".kvx" rule itself.
        const QString start = QPath(DirectoryPart(SPath(edit->text())));
        TArrowCursorScope arrow;
        const QString name = QFileDialog::getSaveFileName(edit->window(), caption, start,
                                                          "Halvana Secure Archives (*.kvx)", nullptr,
                                                          QFileDialog::DontConfirmOverwrite);
        if (!name.isEmpty()) edit->setText(name);
    });
}

void ShowWarningBox(QWidget* parent, const std::string& text) {
    TArrowCursorScope arrow;
    QMessageBox box(QMessageBox::Warning, kAppTitle, Q(text), QMessageBox::Ok, parent);
    box.setObjectName("WarningBox");
    box.exec();
}

bool AskYesNoBox(QWidget* parent, const std::string& text) {
    TArrowCursorScope arrow;
    QMessageBox box(QMessageBox::Question, kAppTitle, Q(text), QMessageBox::Yes | QMessageBox::No, parent);
    // No is both the default and the escape button, so neither Enter nor Esc can answer Yes.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

TFailureAnswer AskItemFailureBox(QWidget* parent, const std::string& text) {
    TArrowCursorScope arrow;
    // NoButton starts the box empty, so only the three buttons added below appear.
    QMessageBox box(QMessageBox::Warning, kAppTitle, Q(text), QMessageBox::NoButton, parent);
    box.setObjectName("ItemFailureBox");
    QPushButton* retry = box.addButton("&Retry", QMessageBox::ActionRole);
    retry->setObjectName("btnRetry");
    QPushButton* skip = box.addButton("&Skip", QMessageBox::AcceptRole);
    skip->setObjectName("btnSkip");
    QPushButton* abort = box.addButton("&Abort", QMessageBox::RejectRole);
    abort->setObjectName("btnAbort");
    // Enter leaves the item out and goes on; Esc and the close button stop the command.
    box.setDefaultButton(skip);
    box.setEscapeButton(abort);
    box.exec();
    // The clicked button is compared by pointer. Any other outcome, including Esc and the close
    // button (both map to the Abort escape button), ends in Abort.
    if (box.clickedButton() == retry) return TFailureAnswer::Retry;
    if (box.clickedButton() == skip) return TFailureAnswer::Skip;
    return TFailureAnswer::Abort;
}

QCheckBox* ShowPasswordsBox(QLineEdit* password, QLineEdit* repeat) {
    auto* box = new QCheckBox("&Show passwords");
    box->setObjectName("chbShowPassword");
    QObject::connect(box, &QCheckBox::toggled, box, [password, repeat](bool show) {
        // Both fields switch together, so the repeat field always shows its text the same way as
        // the password field.
        for (QLineEdit* field : {password, repeat}) field->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    });
    return box;
}

void AddFieldRow(QFormLayout* form, const QString& label, QWidget* row, QWidget* field) {
    auto* caption = new QLabel(label);
    // The buddy makes the label's access key move the focus to field even when row is a container
    // around it. For "&Directory", a nameless field in a row gets the accessible name "Directory".
    caption->setBuddy(field);
    // A screen reader finds a buddy's label only among the field's siblings; a field inside a row widget
    // (with its browse button) is named here instead.
    if (row != field && field->accessibleName().isEmpty()) field->setAccessibleName(caption->text().remove('&'));
    form->addRow(caption, row);
}

// The cast relies on MakeCodingGroups giving the encryption group a QFormLayout.
QFormLayout* EncryptionForm(const TCodingGroups& groups) { return static_cast<QFormLayout*>(groups.Encryption->layout()); }

QComboBox* MakeList(const char* name, const std::vector<std::string>& items, const std::string& value) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (const auto& item : items) box->addItem(Q(item));
    // findText gives -1 for a value not in the list, and index -1 leaves no selection.
    // Qt::MatchFixedString compares without case, so "fast" selects "Fast".
    box->setCurrentIndex(box->findText(Q(value), Qt::MatchFixedString));
    return box;
}

TCodingGroups MakeCodingGroups(const std::string& compressionAlgorithm, const std::string& compressionLevel,
                               const std::string& encryptionAlgorithm, const std::string& password) {
    TCodingGroups g;
    g.CompressionAlgorithm = MakeList("cbxCompressionAlgorithm", CompressionAlgorithmNames(), compressionAlgorithm);
    g.CompressionLevel = MakeList("cbxCompressionLevel", CompressionLevelNames(), compressionLevel);
    g.Compression = new QGroupBox("Compression");
    auto* compressionForm = new QFormLayout(g.Compression);
    compressionForm->addRow("&Algorithm", g.CompressionAlgorithm);
    compressionForm->addRow("&Level", g.CompressionLevel);

    g.EncryptionAlgorithm = MakeList("cbxEncryptionAlgorithm", EncryptionAlgorithmNames(), encryptionAlgorithm);
    // The field is prefilled with the caller's password and masked straight away.
    g.Password = new QLineEdit(Q(password));
    g.Password->setObjectName("edtPassword");
    UseStarsForPassword(g.Password);
    g.Encryption = new QGroupBox("Encryption");
    auto* encryptionForm = new QFormLayout(g.Encryption);
    // The access key is G because A already belongs to the compression algorithm row of the same
    // dialog.
    encryptionForm->addRow("Al&gorithm", g.EncryptionAlgorithm);
    encryptionForm->addRow("&Password", g.Password);
    return g;
}

void UseStarsForPassword(QLineEdit* edit) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
}

namespace {

// Walks a layout depth first in item order and collects widgets that take Tab focus. A widget with
// a focus proxy is skipped because the focus would go to its proxy. A widget that has its own
// layout is listed first (if it can take focus) and then its children are walked, so a group's
// fields follow the group.
void CollectFocusable(QLayout* layout, std::vector<QWidget*>& out) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* inner = item->layout()) {
            CollectFocusable(inner, out);
        } else if (QWidget* w = item->widget()) {
            // TabFocus is one bit of the policy, so StrongFocus and WheelFocus widgets also pass.
            if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) out.push_back(w);
            if (w->layout()) CollectFocusable(w->layout(), out);
        }
    }
}

}  // namespace

void FollowLayoutOrder(QDialog* dialog) {
    std::vector<QWidget*> chain;
    if (dialog->layout()) CollectFocusable(dialog->layout(), chain);
    for (QWidget* w : chain)
        if (auto* text = qobject_cast<QPlainTextEdit*>(w)) text->setTabChangesFocus(true);
    // Each step links a neighbouring pair: a chain A, B, C gives A then B, and B then C.
    for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    // The first field, or the chosen one of a set of radio buttons.
    for (QWidget* w : chain) {
        // Buttons of a QDialogButtonBox are passed over, so the first focus never lands on OK,
        // Cancel or Help.
        if (qobject_cast<QDialogButtonBox*>(w->parentWidget())) continue;
        // An unchecked radio button is passed over, so in a set of choices the focus starts on the
        // checked one.
        if (auto* radio = qobject_cast<QRadioButton*>(w); radio && !radio->isChecked()) continue;
        w->setFocus(Qt::OtherFocusReason);
        break;
    }
}

}  // namespace sorvel::ui
