// The progress window of a batch run from the file manager (sorvel --extract-here, --extract-to,
// --compress): what is being done, the current item, a progress bar and Cancel. The run's questions are
// asked over it in the main window's own dialogs.
#pragma once
#include <QDialog>
#include <string>

#include "app/batch/BatchRun.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace sorvel::ui {

class TFBatchProgress : public QDialog {
public:
    TFBatchProgress();
    bool CancelPressed() const { return m_cancel; }

    QLabel* labAction;
    QLabel* labItem;
    QProgressBar* ProgressBar;
    QPushButton* btnCancel;

protected:
    // Esc and the close button are Cancel: the run then ends at the next item.
    void reject() override;

private:
    bool m_cancel = false;
};

class TQtBatchWindow final : public IBatchWindow {
public:
    TQtBatchWindow();
    ~TQtBatchWindow() override;

    void ShowError(const std::string& text) override;
    TOverwriteAnswer AskOverwrite(const TOverwriteQuestion& question) override;
    TFailureAnswer AskItemFailure(const std::string& text) override;
    bool AskItemPassword(const std::string& caption, const std::string& prompt, std::string& password) override;
    void ShowProgressWindow(const std::string& caption) override;
    void CloseProgressWindow() override;
    void SetProgressText(const std::string& action, const std::string& item) override;
    void SetProgress(int position) override;
    void ProcessEvents() override;
    bool CancelRequested() override;
    bool AskArchivePassword(const std::string& caption, std::string& password) override;
    bool AskYesNo(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    bool ShowCompressDialog(TCompressData& data) override;
    void ShowSummary(const std::string& text) override;

    TFBatchProgress& Progress() { return *m_progress; }

private:
    QWidget* Parent();

    TFBatchProgress* m_progress;
};

// Runs a batch request with the real engine; the exit status.
int RunBatch(const TBatchRequest& request);

}  // namespace sorvel::ui
