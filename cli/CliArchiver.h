// The engine as the tool drives it: the dispatchers of the engine's questions are followed so that the
// tool can tell afterwards which items failed or were skipped, and the engine's own mask selection is
// offered to the commands that walk items themselves (test).
#pragma once
#include <string>
#include <vector>

#include "engine/DidoZovuvora.h"

namespace sorvel::cli {

struct TItemProblem {
    std::string Name;
    std::string Message;
};

class TCliArchiver final : public TDidoZovuvora {
public:
    // Items whose processing failed (the engine's message), and items skipped at the password question.
    const std::vector<TItemProblem>& Failures() const { return m_failures; }
    const std::vector<std::string>& PasswordSkips() const { return m_passwordSkips; }
    // A failure was answered with Abort: the operation was undone or stopped.
    bool Aborted() const { return m_aborted; }
    void ClearProblems();

    // The file of the current volume (the archive itself unless it is split).
    std::string VolumeFileName() const { return Volumes().CurrentFileName(); }

    // Indices of the working items that FileMasks and ExclusionMasks select, as extraction selects them.
    std::vector<int32_t> SelectedItems();

protected:
    void DoPassword(const std::string& FileName, std::string& NewPassword, bool& SkipFile) override;
    void DoProcessFileFailure(const std::string& FileName, TDZVProcessOperation Operation, int NativeError,
                              int ErrorCode, const std::string& ErrorMessage, TDZVAction& Action) override;

private:
    std::vector<TItemProblem> m_failures;
    std::vector<std::string> m_passwordSkips;
    bool m_aborted = false;
};

}  // namespace sorvel::cli
