// TFExtract and TFDelete: the Extract and Delete dialogs on the rules of app/dialogs/FilesDialogs, with
// the shared group "Files".
#pragma once
#include <QDialog>
#include <QGroupBox>

#include "app/dialogs/FilesDialogs.h"
#include "ui/DialogSupport.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace sorvel::ui {

// The group "Files": all files, the selected rows, or the typed masks.
class TFilesGroup : public QGroupBox {
public:
    explicit TFilesGroup(const TFileSelection& files);
    TFileSelection Selection() const;

    QRadioButton* rdbAllFiles;
    QRadioButton* rdbSelectedFiles;
    QRadioButton* rdbMasks;
    QPlainTextEdit* memMasks;
};

class TFExtract : public QDialog {
public:
    TFExtract(QWidget* parent, const TExtractData& data, TErrorSink showError, THelpSink openHelp);
    // Tests answer the offer to create a missing target folder; without it a message box asks.
    std::function<bool(const std::string& dir)> AskCreateDirectory;
    TExtractData Data() const;

    QLineEdit* edtExtractTo;
    TFilesGroup* grpFiles;
    QComboBox* cbxOverwriteMode;
    QCheckBox* chbUserFolderNames;

private:
    void OkPressed();
    TErrorSink m_showError;
};

class TFDelete : public QDialog {
public:
    TFDelete(QWidget* parent, const TDeleteData& data, TErrorSink showError, THelpSink openHelp);
    TDeleteData Data() const;

    TFilesGroup* grpFiles;

private:
    void OkPressed();
    TErrorSink m_showError;
};

}  // namespace sorvel::ui
