#include "cli/CliArchiver.h"

namespace sorvel::cli {

void TCliArchiver::ClearProblems() {
    m_failures.clear();
    m_passwordSkips.clear();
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

void TCliArchiver::DoPassword(const std::string& FileName, std::string& NewPassword, bool& SkipFile) {
    TDidoZovuvora::DoPassword(FileName, NewPassword, SkipFile);
    if (SkipFile) m_passwordSkips.push_back(FileName);
}

void TCliArchiver::DoProcessFileFailure(const std::string& FileName, TDZVProcessOperation Operation,
                                        int NativeError, int ErrorCode, const std::string& ErrorMessage,
                                        TDZVAction& Action) {
    TDidoZovuvora::DoProcessFileFailure(FileName, Operation, NativeError, ErrorCode, ErrorMessage, Action);
    // A retried item is not a failure yet: it reports again if it fails again.
    if (Action == fxaRetry) return;
    m_failures.push_back({FileName, ErrorMessage});
    if (Action == fxaAbort) m_aborted = true;
}

}  // namespace sorvel::cli
