/*
 * Implements IBatchWindow over a TFBatchProgress dialog that this window creates without a parent
 * and deletes itself. Each question the batch run asks opens a modal dialog or message box. That
 * box is parented to the progress window while it is visible, and to nothing otherwise. Cancel
 * only sets a flag, which the run polls through CancelRequested between ProcessEvents calls; those
 * calls keep the window painted and its button clickable. RunBatch wires a window, an engine and a
 * TBatchRun together and returns the run's status.
 */
#include "ui/BatchWindow.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/EngineArchive.h"
#include "ui/CompressDialog.h"
#include "ui/DialogSupport.h"
#include "ui/EnginePrompt.h"
#include "ui/OverwriteDialog.h"
#include "ui/PasswordDialog.h"
#include "ui/QtPlatform.h"
#include "ui/QtText.h"

namespace sorvel::ui {

TFBatchProgress::TFBatchProgress() {
    setObjectName("TFBatchProgress");
    setWindowTitle(kAppTitle);
    labAction = new QLabel;
    labAction->setObjectName("labAction");
    labItem = new QLabel;
    labItem->setObjectName("labItem");
    // A long path must not widen the window: it is cut in the middle as it is painted.
    labItem->setMinimumWidth(360);
    // The Ignored horizontal policy lets the layout make the label narrower than its text;
    // SetProgressText elides the text to whatever width results.
    labItem->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 100);
    btnCancel = new QPushButton("&Cancel");
    btnCancel->setObjectName("btnCancel");
    // Cancel goes through reject, so the button, Esc and the close button all take one path.
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labAction);
    layout->addWidget(labItem);
    layout->addWidget(ProgressBar);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnCancel);
    layout->addLayout(row);
    setMinimumWidth(440);
}

void TFBatchProgress::reject() {
    // The dialog is not closed here; it stays shown until the run calls CloseProgressWindow.
    m_cancel = true;
    btnCancel->setEnabled(false);
    labAction->setText(labAction->text() + " - cancelling...");
}

// The dialog has no Qt parent, so the destructor's delete is its only owner.
TQtBatchWindow::TQtBatchWindow() : m_progress(new TFBatchProgress) {}

TQtBatchWindow::~TQtBatchWindow() { delete m_progress; }

// Before ShowProgressWindow or after CloseProgressWindow the hidden dialog is not used, and boxes
// open as top-level windows.
QWidget* TQtBatchWindow::Parent() { return m_progress->isVisible() ? m_progress : nullptr; }

void TQtBatchWindow::ShowError(const std::string& text) { ShowErrorBox(Parent(), text); }

TOverwriteAnswer TQtBatchWindow::AskOverwrite(const TOverwriteQuestion& question) {
    TFOverwrite dialog(Parent(), question);
    dialog.exec();
    return dialog.Answer();
}

TFailureAnswer TQtBatchWindow::AskItemFailure(const std::string& text) { return AskItemFailureBox(Parent(), text); }

bool TQtBatchWindow::AskItemPassword(const std::string& caption, const std::string& prompt, std::string& password) {
    return AskPasswordBox(Parent(), caption, prompt, password);
}

void TQtBatchWindow::ShowProgressWindow(const std::string& caption) {
    m_progress->setWindowTitle(Q(caption) + " - " + kAppTitle);
    m_progress->show();
}

void TQtBatchWindow::CloseProgressWindow() { m_progress->hide(); }

void TQtBatchWindow::SetProgressText(const std::string& action, const std::string& item) {
    // Once Cancel was pressed, new actions no longer overwrite the " - cancelling..." text, while
    // the item line keeps updating.
    if (!m_progress->CancelPressed()) m_progress->labAction->setText(QPath(action));
    const QFontMetrics metrics(m_progress->labItem->font());
    // The path is cut in the middle to the label's current width, so its start and its file name
    // both stay visible.
    m_progress->labItem->setText(metrics.elidedText(QPath(item), Qt::ElideMiddle, m_progress->labItem->width()));
}

// The bar's range is 0 to 100; QProgressBar ignores a value outside it and keeps the old one.
void TQtBatchWindow::SetProgress(int position) { m_progress->ProgressBar->setValue(position); }

// The run works on the calling thread, so this one pass of the event loop is what lets a Cancel
// click reach the dialog.
void TQtBatchWindow::ProcessEvents() { QApplication::processEvents(); }

bool TQtBatchWindow::CancelRequested() { return m_progress->CancelPressed(); }

bool TQtBatchWindow::AskArchivePassword(const std::string& caption, std::string& password) {
    TFPassword dialog(Parent(), Q(caption));
    // On Cancel the password argument is left as it was.
    if (dialog.exec() != QDialog::Accepted) return false;
    password = S(dialog.Password());
    return true;
}

bool TQtBatchWindow::AskYesNo(const std::string& text) { return AskYesNoBox(Parent(), text); }

void TQtBatchWindow::ShowWarning(const std::string& text) { ShowWarningBox(Parent(), text); }

bool TQtBatchWindow::ShowCompressDialog(TCompressData& data) {
    TFCompress dialog(Parent(), data, [this](const std::string& text) { ShowError(text); });
    if (dialog.exec() != QDialog::Accepted) return false;
    // The caller's data is replaced only on OK; validation errors are reported through this
    // window's ShowError.
    data = dialog.Data();
    return true;
}

void TQtBatchWindow::ShowSummary(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, kAppTitle, Q(text), QMessageBox::Ok, Parent());
    box.setObjectName("SummaryBox");
    box.exec();
}

int RunBatch(const TBatchRequest& request) {
    TQtBatchWindow window;
    TEngineArchive engine;
    // The engine's own questions (volumes) are asked in message boxes over the progress window.
    engine.SetPrompt(std::make_shared<TQtEnginePrompt>(&window.Progress()));
    TBatchRun run(window, engine, SystemLocaleFormat());
    return run.Run(request);
}

}  // namespace sorvel::ui
