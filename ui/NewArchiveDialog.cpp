#include "ui/NewArchiveDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/Names.h"
#include "ui/QtText.h"

namespace sorvel::ui {
namespace {

QComboBox* MakeList(const char* name, const std::vector<std::string>& items, const std::string& current) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (const auto& item : items) box->addItem(Q(item));
    box->setCurrentIndex(box->findText(Q(current)));
    return box;
}

}  // namespace

TFNewArchive::TFNewArchive(QWidget* parent, const TNewArchiveData& data, TErrorSink showError, THelpSink openHelp)
    : QDialog(parent), m_showError(std::move(showError)) {
    setObjectName("TFNewArchive");
    setWindowTitle("New Archive");

    edtFileName = new QLineEdit(QPath(data.FileName));
    edtFileName->setObjectName("edtFileName");
    auto* archive = new QGroupBox("Archive");
    auto* archiveForm = new QFormLayout(archive);
    archiveForm->addRow("Filename", ArchiveNameField(edtFileName, "New Archive"));

    cbxCompressionAlgorithm = MakeList("cbxCompressionAlgorithm", CompressionAlgorithmNames(), data.CompressionAlgorithm);
    cbxCompressionLevel = MakeList("cbxCompressionLevel", CompressionLevelNames(), data.CompressionLevel);
    auto* compression = new QGroupBox("Compression");
    auto* compressionForm = new QFormLayout(compression);
    compressionForm->addRow("Algorithm", cbxCompressionAlgorithm);
    compressionForm->addRow("Level", cbxCompressionLevel);

    cbxEncryptionAlgorithm = MakeList("cbxEncryptionAlgorithm", EncryptionAlgorithmNames(), data.EncryptionAlgorithm);
    edtPassword = new QLineEdit(Q(data.Password));
    edtPassword->setObjectName("edtPassword");
    UseStarsForPassword(edtPassword);
    auto* encryption = new QGroupBox("Encryption");
    auto* encryptionForm = new QFormLayout(encryption);
    encryptionForm->addRow("Algorithm", cbxEncryptionAlgorithm);
    encryptionForm->addRow("Password", edtPassword);

    QDialogButtonBox* buttons = MakeButtonRow(this, true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OkPressed(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [openHelp] {
        if (openHelp) openHelp(1000);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(archive);
    layout->addWidget(compression);
    layout->addWidget(encryption);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

TNewArchiveData TFNewArchive::Data() const {
    TNewArchiveData d;
    d.FileName = SPath(edtFileName->text());
    d.CompressionAlgorithm = S(cbxCompressionAlgorithm->currentText());
    d.CompressionLevel = S(cbxCompressionLevel->currentText());
    d.EncryptionAlgorithm = S(cbxEncryptionAlgorithm->currentText());
    d.Password = S(edtPassword->text());
    return d;
}

void TFNewArchive::OkPressed() {
    ApplyArchiveNameRule(edtFileName);
    if (const auto error = CheckNewArchive(Data())) {
        if (m_showError) m_showError(error->Message);
        QLineEdit* field = error->Focus == TNewArchiveField::Password ? edtPassword : edtFileName;
        field->setFocus();
        return;
    }
    accept();
}

void TFNewArchive::done(int result) {
    ApplyArchiveNameRule(edtFileName);  // also when the dialog closes by Cancel or Escape
    QDialog::done(result);
}

}  // namespace sorvel::ui
