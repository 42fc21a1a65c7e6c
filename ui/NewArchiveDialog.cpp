/*
 * Builds the New Archive dialog from a TNewArchiveData, lets the user edit it, and hands the
 * edited values back through Data(). The format list drives FormatChanged, which switches off the
 * algorithm lists and shows the ZIP note whenever ZIP is chosen. FormatChanged also runs once at
 * the end of the constructor, so the first state matches data.Zip. OK goes through OkPressed,
 * which applies the archive-name rule, runs CheckNewArchive on Data() and accepts only when there
 * is no error. A failed check shows its message through the error sink and puts the cursor in the
 * field it names, and done() applies the name rule again on every close.
 */
#include "ui/NewArchiveDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/QtText.h"

namespace sorvel::ui {
namespace {

// These texts are both the visible items of the format list and what Zip() compares against, so
// renaming one changes both.
const char* const kFormatKvx = "SORVEL archive (.kvx)";
const char* const kFormatZip = "ZIP archive (.zip)";

}  // namespace

TFNewArchive::TFNewArchive(QWidget* parent, const TNewArchiveData& data, TErrorSink showError, THelpSink openHelp)
    : QDialog(parent), m_showError(std::move(showError)) {
    setObjectName("TFNewArchive");
    setWindowTitle("New Archive");

    edtFileName = new QLineEdit(QPath(data.FileName));
    edtFileName->setObjectName("edtFileName");
    auto* archive = new QGroupBox("Archive");
    auto* archiveForm = new QFormLayout(archive);
    AddFieldRow(archiveForm, "&Filename", ArchiveNameField(edtFileName, "New Archive"), edtFileName);
    // The starting item follows data.Zip: true selects the ZIP entry, false the kvx one.
    cbxFormat = MakeList("cbxFormat", {kFormatKvx, kFormatZip}, data.Zip ? kFormatZip : kFormatKvx);
    AddFieldRow(archiveForm, "F&ormat", cbxFormat, cbxFormat);

    const TCodingGroups coding =
        MakeCodingGroups(data.CompressionAlgorithm, data.CompressionLevel, data.EncryptionAlgorithm, data.Password);
    cbxCompressionAlgorithm = coding.CompressionAlgorithm;
    cbxCompressionLevel = coding.CompressionLevel;
    cbxEncryptionAlgorithm = coding.EncryptionAlgorithm;
    edtPassword = coding.Password;
    // A lost password cannot be recovered: it is typed twice, and may be shown to be read back.
    edtPasswordRepeat = new QLineEdit(Q(data.PasswordRepeat));
    edtPasswordRepeat->setObjectName("edtPasswordRepeat");
    UseStarsForPassword(edtPasswordRepeat);
    chbShowPassword = ShowPasswordsBox(edtPassword, edtPasswordRepeat);
    QFormLayout* encryptionForm = EncryptionForm(coding);
    lblEncryptionNote = new QLabel(Q(EncryptionSettingNote(data.EncryptionAlgorithm)));
    lblEncryptionNote->setObjectName("lblEncryptionNote");
    lblEncryptionNote->setWordWrap(true);
    // Two slots hang on this signal, and Qt runs them in connection order. This one must stay
    // first: it rewrites the note, and the next one copies the already updated note into the
    // accessible description.
    connect(cbxEncryptionAlgorithm, &QComboBox::currentTextChanged, this,
            [this](const QString& name) { lblEncryptionNote->setText(Q(EncryptionSettingNote(S(name)))); });
    // Right under the setting it speaks of; a screen reader gets it as the list's description.
    encryptionForm->insertRow(1, lblEncryptionNote);
    // Set once here for the starting algorithm, because the signal below fires only on a change.
    cbxEncryptionAlgorithm->setAccessibleDescription(lblEncryptionNote->text());
    connect(cbxEncryptionAlgorithm, &QComboBox::currentTextChanged, this,
            [this] { cbxEncryptionAlgorithm->setAccessibleDescription(lblEncryptionNote->text()); });
    encryptionForm->addRow("&Repeat password", edtPasswordRepeat);
    encryptionForm->addRow(chbShowPassword);

    QDialogButtonBox* buttons = MakeButtonRow(this, true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OkPressed(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The help sink may be empty; then the Help button does nothing.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [openHelp] {
        if (openHelp) openHelp(1000);
    });

    labZipNote = new QLabel("Deflate, and AES-256 when a password is given; without one the items are not "
                            "encrypted. Every ZIP program reads it.");
    labZipNote->setObjectName("labZipNote");
    labZipNote->setWordWrap(true);
    encryptionForm->addRow(labZipNote);
    connect(cbxFormat, &QComboBox::currentIndexChanged, this, [this] { FormatChanged(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(archive);
    layout->addWidget(coding.Compression);
    layout->addWidget(coding.Encryption);
    layout->addWidget(buttons);
    setMinimumWidth(420);
    FollowLayoutOrder(this);
    // Run once so the enabled lists, the ZIP note and the name match the starting format before
    // the dialog is shown.
    FormatChanged();
}

bool TFNewArchive::Zip() const { return cbxFormat->currentText() == kFormatZip; }

void TFNewArchive::FormatChanged() {
    // A ZIP archive has its own algorithms: deflate and AES-256; only the level and the password are chosen.
    const bool zip = Zip();
    // The property is set before the name rule runs, so the new format is already on the field
    // when the rule is applied; an empty name is left untouched.
    edtFileName->setProperty("zipArchive", zip);
    cbxCompressionAlgorithm->setEnabled(!zip);
    cbxEncryptionAlgorithm->setEnabled(!zip);
    labZipNote->setVisible(zip);
    if (!edtFileName->text().isEmpty()) ApplyArchiveNameRule(edtFileName);
}

// The algorithm lists are read even when ZIP has switched them off, so their last shown texts
// still come back.
TNewArchiveData TFNewArchive::Data() const {
    TNewArchiveData d;
    d.FileName = SPath(edtFileName->text());
    d.Zip = Zip();
    d.CompressionAlgorithm = S(cbxCompressionAlgorithm->currentText());
    d.CompressionLevel = S(cbxCompressionLevel->currentText());
    d.EncryptionAlgorithm = S(cbxEncryptionAlgorithm->currentText());
    d.Password = S(edtPassword->text());
    d.PasswordRepeat = S(edtPasswordRepeat->text());
    return d;
}

void TFNewArchive::OkPressed() {
    ApplyArchiveNameRule(edtFileName);
    if (const auto error = CheckNewArchive(Data())) {
        if (m_showError) m_showError(error->Message);
        // Only the two password errors pick their own field; any other focus value puts the cursor
        // in the file name.
        QLineEdit* field = error->Focus == TNewArchiveField::Password         ? edtPassword
                           : error->Focus == TNewArchiveField::PasswordRepeat ? edtPasswordRepeat
                                                                              : edtFileName;
        field->setFocus();
        // Returning without accept() keeps the dialog open with the user's input.
        return;
    }
    accept();
}

// accept() from OkPressed also ends here, so on OK the name rule runs a second time.
void TFNewArchive::done(int result) {
    ApplyArchiveNameRule(edtFileName);  // also when the dialog closes by Cancel or Escape
    QDialog::done(result);
}

}  // namespace sorvel::ui
