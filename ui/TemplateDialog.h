// TFEditTemplate: the template dialog, "New Template" or "Edit Template", on the rules of
// app/templates/TemplateFile.
#pragma once
#include <QDialog>

#include "app/templates/TemplateFile.h"
#include "ui/DialogSupport.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace sorvel::ui {

// Modal dialog for one template: the constructor takes the data to show, Data() returns what the
// fields hold, and done() is overridden.
class TFEditTemplate : public QDialog {
public:
    TFEditTemplate(QWidget* parent, const std::string& caption, const TTemplateData& data, TErrorSink showError,
                   THelpSink openHelp);

    TTemplateData Data() const;
    // Overrides QDialog::done, the call that both accept and reject finish in, so the closing
    // result can be handled first.
    void done(int result) override;

    QLineEdit* edtTemplName;
    QLineEdit* edtFileName;
    QLineEdit* edtBaseDir;
    QPlainTextEdit* memSearchMasks;
    QCheckBox* chbIncludeSubDirs;
    QComboBox* cbxCompressionAlgorithm;
    QComboBox* cbxCompressionLevel;
    QComboBox* cbxEncryptionAlgorithm;
    QLineEdit* edtPassword;
    QComboBox* cbxStorePath;

private:
    void OkPressed();

    // Only the error sink is kept as a member; the help sink passed to the constructor has no
    // field of its own.
    TErrorSink m_showError;
};

}  // namespace sorvel::ui
