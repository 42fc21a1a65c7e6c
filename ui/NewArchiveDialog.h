// TFNewArchive: the New Archive dialog on the rules of app/dialogs/NewArchiveDialog.
#pragma once
#include <QDialog>

#include "app/dialogs/NewArchiveDialog.h"
#include "ui/DialogSupport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace sorvel::ui {

class TFNewArchive : public QDialog {
public:
    TFNewArchive(QWidget* parent, const TNewArchiveData& data, TErrorSink showError, THelpSink openHelp);

    TNewArchiveData Data() const;
    void done(int result) override;

    QLineEdit* edtFileName;
    QComboBox* cbxFormat;
    QComboBox* cbxCompressionAlgorithm;
    QComboBox* cbxCompressionLevel;
    QComboBox* cbxEncryptionAlgorithm;
    QLineEdit* edtPassword;
    QLineEdit* edtPasswordRepeat;
    QCheckBox* chbShowPassword;
    QLabel* lblEncryptionNote;  // what the chosen setting protects against
    QLabel* labZipNote;

private:
    void OkPressed();
    bool Zip() const;
    // The fields that a ZIP archive fixes are switched off, and the name's extension follows the format.
    void FormatChanged();

    TErrorSink m_showError;
};

}  // namespace sorvel::ui
