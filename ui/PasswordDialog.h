// TFPassword: the password box with a caption of the caller's choice.
#pragma once
#include <QDialog>

class QLineEdit;

namespace sorvel::ui {

class TFPassword : public QDialog {
public:
    TFPassword(QWidget* parent, const QString& caption);
    QString Password() const;

    QLineEdit* edtPassword;
};

}  // namespace sorvel::ui
