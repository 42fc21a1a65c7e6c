// TFOpenWith: the Open With dialog on the rules of app/dialogs/OpenWithDialog; TFProperties: the Archive
// Properties window, the archive's facts as a form of read-only lines.
#pragma once
#include <QDialog>
#include <vector>

#include "app/WindowLayer.h"
#include "app/dialogs/OpenWithDialog.h"
#include "ui/DialogSupport.h"

class QLineEdit;
class QListWidget;

namespace sorvel::ui {

class TFOpenWith : public QDialog {
public:
    TFOpenWith(QWidget* parent, const TOpenWithData& data, TErrorSink showError, THelpSink openHelp);

    TOpenWithData Data() const;

    QListWidget* lstApplications;
    QLineEdit* edtCommand;

private:
    void OkPressed();

    TOpenWithData m_data;
    TErrorSink m_showError;
};

class TFProperties : public QDialog {
public:
    TFProperties(QWidget* parent, const std::vector<TFactLine>& lines);
};

}  // namespace sorvel::ui
