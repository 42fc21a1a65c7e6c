// A batch run from the file manager: archives extracted, or files compressed into a new archive, without
// the main window. It shows a progress window with Cancel and asks what the window asks (the overwrite
// question, passwords, failed items); what went wrong is said in one summary at the end, and the exit
// status says whether everything went where it should.
#pragma once
#include <string>
#include <vector>

#include "app/ArchiveEngine.h"
#include "app/JobQuestions.h"
#include "app/ProgressPacing.h"
#include "app/batch/BatchRequest.h"
#include "app/dialogs/CompressDialog.h"

namespace sorvel {

class IBatchWindow : public IJobPrompts {
public:
    // The progress window, shown with its caption while the run lasts.
    virtual void ShowProgressWindow(const std::string& caption) = 0;
    virtual void CloseProgressWindow() = 0;
    // What is being done ("Extracting photos.kvx") and the item being worked on ("" for none).
    virtual void SetProgressText(const std::string& action, const std::string& item) = 0;
    virtual void SetProgress(int position) = 0;
    // Lets pending window events run (painting, the Cancel button).
    virtual void ProcessEvents() = 0;
    // True once Cancel was pressed (or the progress window closed).
    virtual bool CancelRequested() = 0;

    // An archive's password; false when the prompt was cancelled.
    virtual bool AskArchivePassword(const std::string& caption, std::string& password) = 0;
    // A yes/no question whose default answer is No.
    virtual bool AskYesNo(const std::string& text) = 0;
    // A warning with one OK (a damaged directory, before anything is read).
    virtual void ShowWarning(const std::string& text) = 0;
    // The compress dialog; it runs CheckCompress on OK. False: cancelled.
    virtual bool ShowCompressDialog(TCompressData& data) = 0;
    // The end of a run in which something failed or was left out: the summary and one line per problem.
    virtual void ShowSummary(const std::string& text) = 0;
};

class TBatchRun {
public:
    TBatchRun(IBatchWindow& window, IArchiveEngine& engine, const TLocaleFormat& locale);
    ~TBatchRun();
    TBatchRun(const TBatchRun&) = delete;
    TBatchRun& operator=(const TBatchRun&) = delete;

    TBatchExit Run(const TBatchRequest& request);

private:
    void Extract(const std::string& archive, const std::string& parentDir);
    void Compress(const std::vector<std::string>& files);
    // What became of one engine call: whether it ran to its end, and its items.
    struct TJobEnd {
        bool Done = false;  // false: cancelled (by the window, by the run or by a question's answer)
        TJobTally Tally;
    };
    // Runs one engine verb with the progress window's text, progress and Cancel.
    TJobEnd RunJob(const std::string& action, const std::string& archiveFile, const std::string& targetDir,
                   const std::function<TRunResult()>& call);
    void Problem(const std::string& line);
    void TallyProblems(const std::string& headline, const TJobTally& tally);
    void ProgressHandler(double progress, bool& cancel);

    IBatchWindow& m_window;
    IArchiveEngine& m_engine;
    TJobQuestions m_questions;
    TProgressPacing m_pacing;
    std::string m_action;
    std::string m_item;
    std::vector<std::string> m_problems;  // what the summary lists
    bool m_cancelled = false;
};

}  // namespace sorvel
