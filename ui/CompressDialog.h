// TFCompress: the one small dialog of "Compress" from the file manager, on the rules of
// app/dialogs/CompressDialog: the archive's name, its format (.kvx or .zip) and its password typed twice.
#pragma once
#include <QDialog>

#include "app/dialogs/CompressDialog.h"
#include "ui/DialogSupport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace sorvel::ui {

class TFCompress : public QDialog {
public:
    TFCompress(QWidget* parent, const TCompressData& data, TErrorSink showError);

    TCompressData Data() const;

    QLineEdit* edtName;
    QComboBox* cbxFormat;
    QLineEdit* edtPassword;
    QLineEdit* edtPasswordRepeat;
    QCheckBox* chbShowPassword;
    QLabel* labFolder;

private:
    void OkPressed();

    TCompressData m_data;
    TErrorSink m_showError;
};

}  // namespace sorvel::ui
