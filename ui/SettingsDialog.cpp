/*
 * Shows the Settings dialog, filled from TSettingsData: language, double-click action, template
 * folder and temporary folder, each in its own group box. Data() reads the fields back, and OK
 * goes through OkPressed, which accepts only when CheckSettings returns no error.
 */
#include "ui/SettingsDialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/QtText.h"

namespace sorvel::ui {
namespace {

// A group whose title is the only caption of its field: the field carries it as its accessible name.
QGroupBox* Group(const char* title, QWidget* content, QWidget* field) {
    // The mnemonic sign is dropped so that a title such as "&Name" is read out as "Name".
    field->setAccessibleName(QString(title).remove('&'));
    auto* group = new QGroupBox(title);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(content);
    return group;
}

}  // namespace

TfrmSettings::TfrmSettings(QWidget* parent, const TSettingsData& data, TErrorSink showError, THelpSink openHelp)
    : QDialog(parent), m_showError(std::move(showError)) {
    setObjectName("TfrmSettings");
    setWindowTitle("Settings");

    // German has no item: with it set, the list shows no selection.
    cbxLanguage = new QComboBox;
    cbxLanguage->setObjectName("cbxLanguage");
    cbxLanguage->addItem("English");
    // Any index other than 0 leaves the list unselected, and Data() then returns -1 unless the
    // user picks English.
    cbxLanguage->setCurrentIndex(data.LanguageIndex == 0 ? 0 : -1);

    cbxDoubleclick = new QComboBox;
    cbxDoubleclick->setObjectName("cbxDoubleclick");
    cbxDoubleclick->addItems({"None", "Execute File", "Extract File"});
    // Only 0 to 2 match an item; any other index leaves no selection, which is read back as -1.
    cbxDoubleclick->setCurrentIndex(data.DoubleClickIndex >= 0 && data.DoubleClickIndex <= 2 ? data.DoubleClickIndex : -1);

    edtTemplDir = new QLineEdit(QPath(data.TemplateDir));
    edtTemplDir->setObjectName("edtTemplDir");
    edtTmpDir = new QLineEdit(QPath(data.TempDir));
    edtTmpDir->setObjectName("edtTmpDir");

    QDialogButtonBox* buttons = MakeButtonRow(this, true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OkPressed(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [openHelp] {
        // The help sink may be empty; then Help does nothing.
        if (openHelp) openHelp(1110);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Group("Language", cbxLanguage, cbxLanguage));
    layout->addWidget(Group("Doubleclick", cbxDoubleclick, cbxDoubleclick));
    layout->addWidget(Group("Template Directory",
                            WithBrowseButton(edtTemplDir, [this] { BrowseFolderInto(edtTemplDir); }), edtTemplDir));
    layout->addWidget(Group("Temporary Directory", WithBrowseButton(edtTmpDir, [this] { BrowseFolderInto(edtTmpDir); }),
                            edtTmpDir));
    layout->addWidget(buttons);
    setMinimumWidth(420);
    FollowLayoutOrder(this);
}

// A list with nothing selected comes back as index -1.
TSettingsData TfrmSettings::Data() const {
    TSettingsData d;
    d.LanguageIndex = cbxLanguage->currentIndex();
    d.DoubleClickIndex = cbxDoubleclick->currentIndex();
    d.TemplateDir = SPath(edtTemplDir->text());
    d.TempDir = SPath(edtTmpDir->text());
    return d;
}

void TfrmSettings::OkPressed() {
    const auto errors = CheckSettings(Data());
    // Every error is shown in turn and each one moves the focus, so the last error's field ends up
    // with the cursor. An error on any field other than TemplateDir focuses the temporary folder
    // box.
    for (const auto& error : errors) {
        if (m_showError) m_showError(error.Message);
        (error.Focus == TSettingsField::TemplateDir ? edtTemplDir : edtTmpDir)->setFocus();
    }
    if (errors.empty()) accept();
}

}  // namespace sorvel::ui
