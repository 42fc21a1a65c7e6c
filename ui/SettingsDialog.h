// TfrmSettings: the Settings dialog on the rules of app/dialogs/SettingsDialog.
#pragma once
#include <QDialog>

#include "app/dialogs/SettingsDialog.h"
#include "ui/DialogSupport.h"

class QComboBox;
class QLineEdit;

namespace sorvel::ui {

// The Settings dialog; the caller reads the edited values back with Data().
class TfrmSettings : public QDialog {
public:
    TfrmSettings(QWidget* parent, const TSettingsData& data, TErrorSink showError, THelpSink openHelp);

    TSettingsData Data() const;

    // A current index of -1 means no item is selected, and Data() returns it as such.
    QComboBox* cbxLanguage;
    QComboBox* cbxDoubleclick;
    QLineEdit* edtTemplDir;
    QLineEdit* edtTmpDir;

private:
    void OkPressed();

    // May be empty; OkPressed checks it before each message.
    TErrorSink m_showError;
};

}  // namespace sorvel::ui
