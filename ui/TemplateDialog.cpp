/*
 * Edits one archive template: its name, archive file name, base folder with search masks,
 * compression and encryption, and how paths are stored. The constructor fills the fields from
 * TTemplateData and picks the help context from the caption. Data() turns the fields back into
 * TTemplateData, with one search mask per line. OK goes through OkPressed, which applies the
 * archive-name rule, runs CheckTemplate and accepts only when there is no error; done() applies
 * the rule again on every close.
 */
#include "ui/TemplateDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/Names.h"
#include "app/dialogs/AddFilesDialog.h"
#include "app/dialogs/NewArchiveDialog.h"
#include "ui/QtText.h"

namespace sorvel::ui {
namespace {

// A list that selects the item matching the value without regard to case, and none when no item does.

QString Lines(const std::vector<std::string>& lines) {
    // Puts one path on each line; an empty vector gives an empty text, which Data() turns back
    // into an empty list.
    QStringList list;
    for (const auto& l : lines) list << QPath(l);
    return list.join('\n');
}

}  // namespace

TFEditTemplate::TFEditTemplate(QWidget* parent, const std::string& caption, const TTemplateData& data,
                               TErrorSink showError, THelpSink openHelp)
    : QDialog(parent), m_showError(std::move(showError)) {
    setObjectName("TFEditTemplate");
    setWindowTitle(Q(caption));

    edtTemplName = new QLineEdit(QPath(data.Name));
    edtTemplName->setObjectName("edtTemplName");
    auto* templ = new QGroupBox("Template");
    (new QFormLayout(templ))->addRow("&Name", edtTemplName);

    edtFileName = new QLineEdit(QPath(data.ArchivFile));
    edtFileName->setObjectName("edtFileName");
    auto* archive = new QGroupBox("Archive");
    AddFieldRow(new QFormLayout(archive), "&Filename", ArchiveNameField(edtFileName, "Archive"), edtFileName);

    edtBaseDir = new QLineEdit(QPath(data.BaseDir));
    edtBaseDir->setObjectName("edtBaseDir");
    memSearchMasks = new QPlainTextEdit(Lines(data.SearchMasks));
    memSearchMasks->setObjectName("memSearchMasks");
    // Tab moves on to the next field instead of typing a tab into the masks.
    memSearchMasks->setTabChangesFocus(true);
    memSearchMasks->setFixedHeight(80);
    chbIncludeSubDirs = new QCheckBox("&Include Subdirectories");
    chbIncludeSubDirs->setObjectName("chbIncludeSubDirs");
    chbIncludeSubDirs->setChecked(data.IncludeSubDirs);
    auto* files = new QGroupBox("Files");
    auto* filesForm = new QFormLayout(files);
    AddFieldRow(filesForm, "&Base Directory", WithBrowseButton(edtBaseDir, [this] { BrowseFolderInto(edtBaseDir); }),
                edtBaseDir);
    filesForm->addRow("Search &Masks", memSearchMasks);
    filesForm->addRow(chbIncludeSubDirs);

    const TCodingGroups coding =
        MakeCodingGroups(data.CompressionAlgorithm, data.CompressionLevel, data.EncryptionAlgorithm, data.Password);
    cbxCompressionAlgorithm = coding.CompressionAlgorithm;
    cbxCompressionLevel = coding.CompressionLevel;
    cbxEncryptionAlgorithm = coding.EncryptionAlgorithm;
    edtPassword = coding.Password;

    // The list starts on the item named by data.StorePath.
    cbxStorePath = MakeList("cbxStorePath", StorePathNames(true), data.StorePath);
    auto* options = new QGroupBox("Options");
    (new QFormLayout(options))->addRow("&Store Path", cbxStorePath);

    // Only the exact caption "New Template" selects 1080; any other caption gets 1090.
    const int helpContext = caption == "New Template" ? 1080 : 1090;
    QDialogButtonBox* buttons = MakeButtonRow(this, true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OkPressed(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The help sink may be empty; then Help does nothing.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [openHelp, helpContext] {
        if (openHelp) openHelp(helpContext);
    });

    auto* grid = new QGridLayout;
    grid->addWidget(templ, 0, 0, 1, 2);
    grid->addWidget(archive, 1, 0, 1, 2);
    grid->addWidget(files, 2, 0, 1, 2);
    grid->addWidget(coding.Compression, 3, 0);
    grid->addWidget(coding.Encryption, 3, 1);
    grid->addWidget(options, 4, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    setMinimumWidth(520);
    FollowLayoutOrder(this);
}

TTemplateData TFEditTemplate::Data() const {
    TTemplateData d;
    d.Name = SPath(edtTemplName->text());
    d.ArchivFile = SPath(edtFileName->text());
    d.BaseDir = SPath(edtBaseDir->text());
    d.SearchMasks.clear();
    const QString text = memSearchMasks->toPlainText();
    // An empty box gives no masks rather than one empty mask. Otherwise every line counts, so
    // "a\nb\n" gives a, b and an empty last mask.
    if (!text.isEmpty())
        for (const QString& line : text.split('\n')) d.SearchMasks.push_back(SPath(line));
    d.IncludeSubDirs = chbIncludeSubDirs->isChecked();
    d.CompressionAlgorithm = S(cbxCompressionAlgorithm->currentText());
    d.CompressionLevel = S(cbxCompressionLevel->currentText());
    d.EncryptionAlgorithm = S(cbxEncryptionAlgorithm->currentText());
    d.Password = S(edtPassword->text());
    d.StorePath = S(cbxStorePath->currentText());
    return d;
}

void TFEditTemplate::OkPressed() {
    // The rule is applied before Data() is read, so CheckTemplate sees the name as the rule leaves
    // it.
    ApplyArchiveNameRule(edtFileName);
    if (const auto error = CheckTemplate(Data())) {
        if (m_showError) m_showError(error->Message);
        // The error's Focus picks the field that gets the cursor; the dialog then stays open.
        switch (error->Focus) {
            case TTemplateField::TemplName: edtTemplName->setFocus(); break;
            case TTemplateField::FileName: edtFileName->setFocus(); break;
            case TTemplateField::BaseDir: edtBaseDir->setFocus(); break;
            case TTemplateField::SearchMasks: memSearchMasks->setFocus(); break;
            case TTemplateField::Password: edtPassword->setFocus(); break;
        }
        return;
    }
    accept();
}

void TFEditTemplate::done(int result) {
    // This also runs on Cancel and Escape, and a second time after an accepted OK.
    ApplyArchiveNameRule(edtFileName);
    QDialog::done(result);
}

}  // namespace sorvel::ui
