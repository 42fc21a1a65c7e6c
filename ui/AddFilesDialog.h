// TFAddFiles (Add With Wildcards, also in drop mode) and TOpenDialogStorePath (the Add File(s) file
// dialog with its "Options" panel), on the rules of app/dialogs/AddFilesDialog.
#pragma once
#include <QDialog>
#include <QFileDialog>

#include "app/dialogs/AddFilesDialog.h"
#include "ui/DialogSupport.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace sorvel::ui {

class TFAddFiles : public QDialog {
public:
    TFAddFiles(QWidget* parent, const TAddFilesData& data, TErrorSink showError, THelpSink openHelp);
    TAddFilesData Data() const;

    QLineEdit* edtBaseDir;
    QPlainTextEdit* memSearchMasks;
    QCheckBox* chbIncludeSubDirs;
    QComboBox* cbxStorePath;

private:
    void OkPressed();
    TErrorSink m_showError;
    bool m_dropMode;
};

// A non-native file-open dialog: several existing files, and to the right the group "Options" with
// "Store Path" ("None"/"Absolute"). StorePathIndex is the index the user last chose.
class TOpenDialogStorePath : public QFileDialog {
public:
    explicit TOpenDialogStorePath(QWidget* parent);
    int StorePathIndex() const { return m_storePathIndex; }
    // The chosen files, or the folder taken by "Add This Folder".
    QStringList ChosenPaths() const;

    QComboBox* cbxStorePath;
    QPushButton* btnAddFolder;

private:
    int m_storePathIndex = 0;
    QString m_folder;
};

}  // namespace sorvel::ui
