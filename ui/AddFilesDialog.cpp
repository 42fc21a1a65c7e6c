/*
 * Builds two add-files dialogs. TFAddFiles fills its widgets from a TAddFilesData and reads them
 * back into one through Data(). On OK it passes that data to CheckAddFiles: the dialog accepts
 * only when no error comes back; otherwise the error goes to the sink, focus moves to the field it
 * names and the dialog stays open. TOpenDialogStorePath adds an Options panel to Qt's own file
 * dialog. The panel holds a store path combo, whose last activated index is remembered, and a
 * button that accepts with a whole folder; ChosenPaths then returns that folder instead of the
 * selected files.
 */
#include "ui/AddFilesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QAbstractItemView>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/QtText.h"

namespace sorvel::ui {

TFAddFiles::TFAddFiles(QWidget* parent, const TAddFilesData& data, TErrorSink showError, THelpSink openHelp)
    : QDialog(parent), m_showError(std::move(showError)), m_dropMode(data.DropMode) {
    setObjectName("TFAddFiles");
    setWindowTitle("Add With Wildcards");

    edtBaseDir = new QLineEdit(QPath(data.BaseDir));
    edtBaseDir->setObjectName("edtBaseDir");
    // The row holding the field and its browse button is what drop mode disables, so the button
    // goes grey together with the field.
    QWidget* baseRow = WithBrowseButton(edtBaseDir, [this] { BrowseFolderInto(edtBaseDir); });
    memSearchMasks = new QPlainTextEdit(QPath(data.SearchMasks));
    memSearchMasks->setObjectName("memSearchMasks");
    memSearchMasks->setLineWrapMode(QPlainTextEdit::NoWrap);
    memSearchMasks->setTabChangesFocus(true);
    chbIncludeSubDirs = new QCheckBox("&Include Subdirectories");
    chbIncludeSubDirs->setObjectName("chbIncludeSubDirs");
    chbIncludeSubDirs->setChecked(data.IncludeSubDirs);
    auto* files = new QGroupBox("Files");
    auto* filesForm = new QFormLayout(files);
    AddFieldRow(filesForm, "&Base Directory", baseRow, edtBaseDir);
    filesForm->addRow("Search &Masks", memSearchMasks);
    filesForm->addRow(chbIncludeSubDirs);
    // The widgets are only disabled, not cleared, so Data() still returns the base directory and
    // subdirectory flag the dialog was opened with.
    if (m_dropMode) {
        // The dropped paths are complete: no base directory, no recursion.
        baseRow->setEnabled(false);
        chbIncludeSubDirs->setEnabled(false);
    }

    cbxStorePath = new QComboBox;
    cbxStorePath->setObjectName("cbxStorePath");
    for (const auto& n : StorePathNames(true)) cbxStorePath->addItem(Q(n));
    cbxStorePath->setCurrentIndex(data.StorePathIndex);
    auto* options = new QGroupBox("Options");
    auto* optionsForm = new QFormLayout(options);
    optionsForm->addRow("&Store Path", cbxStorePath);

    QDialogButtonBox* buttons = MakeButtonRow(this, true);
    // OK goes through OkPressed rather than straight to accept, so invalid data never closes the
    // dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OkPressed(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The sink is captured by value because the constructor's parameter is gone once the dialog is
    // built; an empty sink makes Help do nothing.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [openHelp] {
        if (openHelp) openHelp(1040);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(files);
    layout->addWidget(options);
    layout->addWidget(buttons);
    setMinimumWidth(460);
    FollowLayoutOrder(this);
}

// Every field is read back, disabled ones included; the store path is the combo's current index.
TAddFilesData TFAddFiles::Data() const {
    TAddFilesData d;
    d.BaseDir = SPath(edtBaseDir->text());
    d.SearchMasks = SPath(memSearchMasks->toPlainText());
    d.IncludeSubDirs = chbIncludeSubDirs->isChecked();
    d.StorePathIndex = cbxStorePath->currentIndex();
    d.DropMode = m_dropMode;
    return d;
}

void TFAddFiles::OkPressed() {
    if (const auto error = CheckAddFiles(Data())) {
        if (m_showError) m_showError(error->Message);
        // Any error field other than BaseDir puts the focus in the masks box.
        if (error->Focus == TAddFilesField::BaseDir) edtBaseDir->setFocus();
        else memSearchMasks->setFocus();
        return;
    }
    accept();
}

QStringList TOpenDialogStorePath::ChosenPaths() const {
    // m_folder is set only by "Add This Folder", so after a normal OK it is empty and Qt's own
    // file selection is returned.
    return m_folder.isEmpty() ? selectedFiles() : QStringList{m_folder};
}

TOpenDialogStorePath::TOpenDialogStorePath(QWidget* parent) : QFileDialog(parent, "Add File(s)") {
    setObjectName("TOpenDialogStorePath");
    // The code below reaches into the dialog's grid layout and its child view named "listView",
    // which exist as Qt widgets only in the Qt-drawn dialog.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ReadOnly, false);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setNameFilter("All Files (*)");
    cbxStorePath = new QComboBox;
    cbxStorePath->setObjectName("cbxStorePath");
    for (const auto& n : StorePathNames(false)) cbxStorePath->addItem(Q(n));
    cbxStorePath->setCurrentIndex(0);
    // activated fires only on a user's choice, not on setCurrentIndex, so StorePathIndex stays 0
    // until the user picks an item.
    connect(cbxStorePath, &QComboBox::activated, this, [this](int index) { m_storePathIndex = index; });
    auto* panel = new QGroupBox("Options");
    auto* panelLayout = new QVBoxLayout(panel);
    auto* storePathLabel = new QLabel("S&tore Path");
    storePathLabel->setBuddy(cbxStorePath);
    panelLayout->addWidget(storePathLabel);
    panelLayout->addWidget(cbxStorePath);
    // A folder is taken with everything below it: the one selected in the list, else the one shown.
    btnAddFolder = new QPushButton("Add This &Folder");
    btnAddFolder->setObjectName("btnAddFolder");
    btnAddFolder->setToolTip("Add the selected folder, or the folder shown, with everything in it");
    connect(btnAddFolder, &QPushButton::clicked, this, [this] {
        // The folder shown is the default; it is replaced only when the list's current item is
        // both selected and a directory. Showing /home/a with "docs" selected gives /home/a/docs;
        // with a file selected it stays /home/a.
        m_folder = directory().absolutePath();
        if (auto* view = findChild<QAbstractItemView*>("listView"); view && view->currentIndex().isValid()) {
            const QString name = view->currentIndex().siblingAtColumn(0).data().toString();
            const QFileInfo chosen(directory().absoluteFilePath(name));
            if (view->selectionModel()->isSelected(view->currentIndex()) && chosen.isDir()) m_folder = chosen.absoluteFilePath();
        }
        // The qualified call closes the dialog as accepted without QFileDialog's own accept
        // checks, so it works even when no file is selected.
        QDialog::done(QDialog::Accepted);
    });
    panelLayout->addWidget(btnAddFolder);
    panelLayout->addStretch(1);
    // The panel goes into a new column to the right, spanning every row; if the layout is not a
    // grid, the panel is never shown.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
}

}  // namespace sorvel::ui
