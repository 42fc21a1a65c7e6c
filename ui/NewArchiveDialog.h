// TFNewArchive: the New Archive dialog on the rules of app/dialogs/NewArchiveDialog.
#pragma once
#include <QDialog>

#include "app/dialogs/NewArchiveDialog.h"
#include "ui/DialogSupport.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class QLabel;

namespace sorvel::ui {

class TFNewArchive : public QDialog {
public:
    TFNewArchive(QWidget* parent, const TNewArchiveData& data, TErrorSink showError, THelpSink openHelp);

    TNewArchiveData Data() const;
    void done(int result) override;

    QLineEdit* edtFileName;
    QComboBox* cbxCompressionAlgorithm;
    QComboBox* cbxCompressionLevel;
    QComboBox* cbxEncryptionAlgorithm;
    QLineEdit* edtPassword;
    QLineEdit* edtPasswordRepeat;
    QCheckBox* chbShowPassword;
    QLabel* lblEncryptionNote;  // what the chosen setting protects against

private:
    void OkPressed();

    TErrorSink m_showError;
};

}  // namespace sorvel::ui
