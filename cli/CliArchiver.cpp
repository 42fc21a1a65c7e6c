#include "cli/CliArchiver.h"

#include "platform/Interruption.h"

namespace sorvel::cli {

void TCliArchiver::ClearProblems() {
    m_failures.clear();
    m_passwordSkips.clear();
    m_keptFiles.clear();
    m_aborted = false;
}

std::vector<int32_t> TCliArchiver::SelectedItems() {
    std::vector<int32_t> selected;
    if (!DirManager()) return selected;
    MarkItemsByMasks();
    const TDZVDirArray& directory = DirManager()->Directory();
    for (int32_t i = 0; i < directory.Count(); ++i)
        if (directory.ItemPtr(i).Marked) selected.push_back(i);
    return selected;
}

std::vector<int32_t> TCliArchiver::SelectByPaths(const std::vector<std::string>& Paths,
                                                 std::vector<std::string>& Unmatched) {
    std::vector<std::string> masks;
    for (const std::string& path : Paths) {
        std::vector<std::string> own = {path};
        // "docs" or "docs/" takes docs/ and all below it, as other archivers do; a mask stays as it is.
        if (path.find_first_of("*?") == std::string::npos) {
            std::string bare = path;
            while (bare.size() > 1 && (bare.back() == '/' || bare.back() == '\\')) bare.pop_back();
            own = {bare, bare + "/*"};
        }
        SetFileMasks(own);
        if (SelectedItems().empty()) Unmatched.push_back(path);
        masks.insert(masks.end(), own.begin(), own.end());
    }
    SetFileMasks(masks.empty() ? std::vector<std::string>{"*.*"} : masks);
    return SelectedItems();
}

void TCliArchiver::DoOverallProgress(double Progress, TDZVProcessOperation Operation, TDZVProgressPhase Phase,
                                     bool& Cancel) {
    TDidoZovuvora::DoOverallProgress(Progress, Operation, Phase, Cancel);
    if (TInterruption::Signal() != 0) Cancel = m_cancelled = true;
}

void TCliArchiver::DoFileProgress(const std::string& FileName, double Progress, TDZVProcessOperation Operation,
                                  TDZVProgressPhase Phase, bool& Cancel) {
    TDidoZovuvora::DoFileProgress(FileName, Progress, Operation, Phase, Cancel);
    if (TInterruption::Signal() != 0) Cancel = m_cancelled = true;
}

void TCliArchiver::DoPassword(const std::string& FileName, std::string& NewPassword, bool& SkipFile) {
    TDidoZovuvora::DoPassword(FileName, NewPassword, SkipFile);
    if (SkipFile) m_passwordSkips.push_back(FileName);
}

void TCliArchiver::DoConfirmOverwrite(const std::string& SourceFileName, std::string& DestFileName,
                                      bool& Confirm) {
    TDidoZovuvora::DoConfirmOverwrite(SourceFileName, DestFileName, Confirm);
    // A "no" typed on the terminal is the user's choice; a file kept for want of a terminal is reported.
    if (!Confirm && !Prompt() && !OnConfirmOverwrite) m_keptFiles.push_back(SourceFileName);
}

void TCliArchiver::DoProcessFileFailure(const std::string& FileName, TDZVProcessOperation Operation,
                                        int NativeError, int ErrorCode, const std::string& ErrorMessage,
                                        TDZVAction& Action) {
    // An item the engine leaves out for a reason of its own is never asked about: the engine's answer.
    if (OnProcessFileFailure || NativeError == int(TNativeError::ItemLeftOut)) {
        TDidoZovuvora::DoProcessFileFailure(FileName, Operation, NativeError, ErrorCode, ErrorMessage, Action);
    } else if (m_stopOnError || !Prompt()) {
        Action = m_stopOnError ? fxaAbort : m_unattendedAnswer;
    } else {
        // The question names the failure only: the engine's own text guesses at a full disk, which a
        // damaged item is not.
        const auto answer = Prompt()->Confirm(ErrorMessage + "\nAbort the whole operation, retry this item or "
                                                             "skip it (Ignore)?",
                                              {TPromptButton::Abort, TPromptButton::Retry, TPromptButton::Ignore});
        Action = answer == TPromptButton::Retry    ? fxaRetry
                 : answer == TPromptButton::Ignore ? fxaIgnore
                                                   : fxaAbort;
    }
    // A retried item is not a failure yet: it reports again if it fails again.
    if (Action == fxaRetry) return;
    m_failures.push_back({FileName, ErrorMessage});
    if (Action == fxaAbort) m_aborted = true;
}

}  // namespace sorvel::cli
