// TFTestResult: what Test Archive found: the summary, what the directory says and every failed item
// with its reason.
#pragma once
#include <QDialog>

#include "app/WindowLayer.h"

class QLabel;
class QTreeWidget;

namespace sorvel::ui {

class TFTestResult : public QDialog {
public:
    TFTestResult(QWidget* parent, const TTestReport& report);

    QLabel* labSummary;
    QLabel* labDirectory;
    QTreeWidget* lstFailed;
};

}  // namespace sorvel::ui
