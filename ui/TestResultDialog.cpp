/*
 * Builds a read-only dialog for a TTestReport: a summary label, an optional directory finding, and
 * a two-column list of failed items with their reasons. Every widget goes into one vertical
 * layout. Parts with nothing to show are hidden, so the layout always holds the same widgets.
 * Close, in the reject role, is the only button.
 */
#include "ui/TestResultDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/QtText.h"

namespace sorvel::ui {

TFTestResult::TFTestResult(QWidget* parent, const TTestReport& report) : QDialog(parent) {
    setObjectName("TFTestResult");
    setWindowTitle("Test Archive");
    labSummary = new QLabel(Q(report.Summary));
    labSummary->setObjectName("labSummary");
    labSummary->setWordWrap(true);
    labDirectory = new QLabel;
    labDirectory->setObjectName("labDirectory");
    labDirectory->setWordWrap(true);
    labDirectory->setText(Q(report.DirectoryFinding));
    // An empty finding hides the label, so no blank line takes space under the summary.
    labDirectory->setVisible(!report.DirectoryFinding.empty());

    lstFailed = new QTreeWidget;
    lstFailed->setObjectName("lstFailed");
    lstFailed->setAccessibleName("Failed items");
    lstFailed->setRootIsDecorated(false);
    lstFailed->setColumnCount(2);
    lstFailed->setHeaderLabels({"Item", "Reason"});
    for (const TItemProblem& p : report.Failed) lstFailed->addTopLevelItem(new QTreeWidgetItem({QPath(p.Name), Q(p.Message)}));
    lstFailed->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lstFailed->setVisible(!report.Failed.empty());
    auto* failedLabel = new QLabel("&Failed items:");
    failedLabel->setBuddy(lstFailed);
    // The caption follows the list's visibility, so a report without failures shows neither.
    failedLabel->setVisible(!report.Failed.empty());

    auto* buttons = new QDialogButtonBox;
    QPushButton* close = buttons->addButton("&Close", QDialogButtonBox::RejectRole);
    close->setObjectName("btnClose");
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labSummary);
    layout->addWidget(labDirectory);
    layout->addWidget(failedLabel);
    // Stretch factor 1 gives the list any extra height when the dialog is resized.
    layout->addWidget(lstFailed, 1);
    layout->addWidget(buttons);
    // With no failures the window is 420 by 140; with failures it is 620 by 360, so the list has
    // room.
    resize(report.Failed.empty() ? 420 : 620, report.Failed.empty() ? 140 : 360);
}

}  // namespace sorvel::ui
