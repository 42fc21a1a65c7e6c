/*
 * Builds the Extract and Delete dialogs and the Files group they share. Each dialog fills its
 * widgets from a data struct. On OK it reads the widgets back into a fresh struct through Data()
 * and runs the check for that struct. On an error it reports the message through the error sink
 * and moves the focus to the field to blame; otherwise it accepts. After exec() returns Accepted,
 * the caller reads Data() again.
 */
#include "ui/FilesDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/QtText.h"

namespace sorvel::ui {
namespace {

// OK calls the given handler instead of accept(), so the dialog closes only when that handler
// accepts. Help calls openHelp with the dialog's context number when a sink was given, and does
// nothing otherwise.
QDialogButtonBox* ConnectButtons(QDialog* dialog, int helpContext, const THelpSink& openHelp,
                                 const std::function<void()>& ok) {
    QDialogButtonBox* buttons = MakeButtonRow(dialog, true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, ok);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog, [openHelp, helpContext] {
        if (openHelp) openHelp(helpContext);
    });
    return buttons;
}

}  // namespace

TFilesGroup::TFilesGroup(const TFileSelection& files) : QGroupBox("Files") {
    setObjectName("grpFiles");
    rdbAllFiles = new QRadioButton("&All files");
    rdbAllFiles->setObjectName("rdbAllFiles");
    rdbSelectedFiles = new QRadioButton("&Selected files");
    rdbSelectedFiles->setObjectName("rdbSelectedFiles");
    rdbMasks = new QRadioButton("&Masks:");
    rdbMasks->setObjectName("rdbMasks");
    // The masks text is kept whatever the choice, and Selection() always returns it, so switching
    // away from Masks and back loses no typing.
    memMasks = new QPlainTextEdit(Q(files.MasksText));
    memMasks->setObjectName("memMasks");
    memMasks->setAccessibleName("Masks");
    memMasks->setTabChangesFocus(true);
    memMasks->setFixedHeight(80);
    switch (files.Choice) {
        case TFilesChoice::AllFiles: rdbAllFiles->setChecked(true); break;
        case TFilesChoice::SelectedFiles: rdbSelectedFiles->setChecked(true); break;
        case TFilesChoice::Masks: rdbMasks->setChecked(true); break;
    }
    // Typing masks means using them; choosing masks means typing them.
    connect(memMasks, &QPlainTextEdit::textChanged, this, [this] { rdbMasks->setChecked(true); });
    // clicked fires for a click or the access key but not for setChecked, so checking Masks from
    // code, as typing does, does not move the focus.
    connect(rdbMasks, &QRadioButton::clicked, this, [this] { memMasks->setFocus(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rdbAllFiles);
    layout->addWidget(rdbSelectedFiles);
    layout->addWidget(rdbMasks);
    layout->addWidget(memMasks);
}

TFileSelection TFilesGroup::Selection() const {
    TFileSelection s;
    // Masks is tested first. The three buttons share a parent and so exclude each other; if none
    // is checked, the result is AllFiles.
    s.Choice = rdbMasks->isChecked()          ? TFilesChoice::Masks
               : rdbSelectedFiles->isChecked() ? TFilesChoice::SelectedFiles
                                               : TFilesChoice::AllFiles;
    s.MasksText = S(memMasks->toPlainText());
    return s;
}

TFExtract::TFExtract(QWidget* parent, const TExtractData& data, TErrorSink showError, THelpSink openHelp)
    : QDialog(parent), m_showError(std::move(showError)) {
    setObjectName("TFExtract");
    setWindowTitle("Extract File(s)");

    edtExtractTo = new QLineEdit(QPath(data.ExtractTo));
    edtExtractTo->setObjectName("edtExtractTo");
    auto* target = new QGroupBox("Extract to");
    auto* targetForm = new QFormLayout(target);
    // The row holds the edit and its browse button. Passing the edit as the field gives the
    // label's access key and accessible name to the edit, not to the row.
    AddFieldRow(targetForm, "&Directory", WithBrowseButton(edtExtractTo, [this] { BrowseFolderInto(edtExtractTo); }),
                edtExtractTo);

    grpFiles = new TFilesGroup(data.Files);

    cbxOverwriteMode = new QComboBox;
    cbxOverwriteMode->setObjectName("cbxOverwriteMode");
    for (const auto& name : OverwriteModeNames()) cbxOverwriteMode->addItem(Q(name));
    cbxOverwriteMode->setCurrentIndex(data.OverwriteModeIndex);
    chbUserFolderNames = new QCheckBox("Use &folder names");
    chbUserFolderNames->setObjectName("chbUserFolderNames");
    chbUserFolderNames->setChecked(data.UseFolderNames);
    auto* options = new QGroupBox("Options");
    auto* optionsForm = new QFormLayout(options);
    optionsForm->addRow("Over&write Mode", cbxOverwriteMode);
    optionsForm->addRow(chbUserFolderNames);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(target);
    layout->addWidget(grpFiles);
    layout->addWidget(options);
    layout->addWidget(ConnectButtons(this, 1060, openHelp, [this] { OkPressed(); }));
    setMinimumWidth(420);
    // Called last, once every widget is in the layout, as FollowLayoutOrder requires.
    FollowLayoutOrder(this);
}

TExtractData TFExtract::Data() const {
    TExtractData d;
    d.ExtractTo = SPath(edtExtractTo->text());
    d.Files = grpFiles->Selection();
    d.OverwriteModeIndex = cbxOverwriteMode->currentIndex();
    d.UseFolderNames = chbUserFolderNames->isChecked();
    return d;
}

void TFExtract::OkPressed() {
    // A target that does not exist yet is offered to be made; declined, the check below reports it.
    if (const std::string missing = MissingExtractDirectory(Data()); !missing.empty()) {
        // When the hook is set it answers instead of the question box, so no modal window opens.
        const bool create = AskCreateDirectory ? AskCreateDirectory(missing) : [&] {
            TArrowCursorScope arrow;
            return QMessageBox::question(this, kAppTitle, Q(CreateDirectoryQuestion(missing))) == QMessageBox::Yes;
        }();
        // A failed creation is reported here, and the check below still runs.
        if (create && !CreateExtractDirectory(missing) && m_showError)
            m_showError("The directory " + missing + " cannot be created.");
    }
    // The error names the field to blame: Masks sends the focus to the masks text, and anything
    // else sends it to the target folder.
    if (const auto error = CheckExtract(Data())) {
        if (m_showError) m_showError(error->Message);
        if (error->Focus == TFilesField::Masks) grpFiles->memMasks->setFocus();
        else edtExtractTo->setFocus();
        // Returning without accept() keeps the dialog open for a correction.
        return;
    }
    accept();
}

TFDelete::TFDelete(QWidget* parent, const TDeleteData& data, TErrorSink showError, THelpSink openHelp)
    : QDialog(parent), m_showError(std::move(showError)) {
    setObjectName("TFDelete");
    setWindowTitle("Delete File(s)");
    grpFiles = new TFilesGroup(data.Files);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpFiles);
    layout->addWidget(ConnectButtons(this, 1050, openHelp, [this] { OkPressed(); }));
    setMinimumWidth(320);
    FollowLayoutOrder(this);
}

TDeleteData TFDelete::Data() const {
    TDeleteData d;
    d.Files = grpFiles->Selection();
    return d;
}

void TFDelete::OkPressed() {
    if (const auto error = CheckDelete(Data())) {
        if (m_showError) m_showError(error->Message);
        // The focus always goes to the masks text, the only typing field in this dialog.
        grpFiles->memMasks->setFocus();
        return;
    }
    accept();
}

}  // namespace sorvel::ui
