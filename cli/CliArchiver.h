// The engine as the tool drives it: the dispatchers of the engine's questions are followed so that the
// tool can tell afterwards which items failed or were skipped, and the engine's own mask selection is
// offered to the commands that walk items themselves (test).
#pragma once
#include <string>
#include <vector>

#include "engine/DidoZovuvora.h"
#include "engine/VolumeWriter.h"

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
    // Existing files kept because nobody could be asked whether to replace them (no terminal).
    const std::vector<std::string>& KeptFiles() const { return m_keptFiles; }
    // A failure was answered with Abort: the operation was undone or stopped.
    bool Aborted() const { return m_aborted; }
    void ClearProblems();

    // The answer to a failing item when nobody can be asked (no terminal, or --stop-on-error): Abort
    // undoes or stops the operation, Ignore skips the item and goes on. Abort unless set.
    void SetUnattendedFailureAnswer(TDZVAction Action) { m_unattendedAnswer = Action; }
    // --stop-on-error: every failure is answered with Abort, also on a terminal.
    void SetStopOnError(bool Value) { m_stopOnError = Value; }

    // Whether creating replaces an existing archive or volume (a link at its name included, never what the
    // link points at); otherwise a name that is taken stops the creation before anything is put in place.
    void SetReplaceExisting(bool Value) { Volumes().SetReplacingExisting(Value); }
    // A new archive that is given up leaves nothing when it is closed.
    void AbandonNewArchive() { Volumes().AbandonNew(); }

    // Indices of the working items that FileMasks and ExclusionMasks select, as extraction selects them.
    std::vector<int32_t> SelectedItems();
    // Sets FileMasks from the names or masks a user gave (every item without any): the name of a directory
    // stands for everything below it as well. Each one that selects no item goes to Unmatched.
    std::vector<int32_t> SelectByPaths(const std::vector<std::string>& Paths, std::vector<std::string>& Unmatched);

    // A cancelling signal was passed on to the engine as a cancelled progress event.
    bool Cancelled() const { return m_cancelled; }

protected:
    // Both follow the handlers and then cancel when a signal asked for it: the engine's own way out of
    // an operation, which rolls back a change and removes pending files.
    void DoOverallProgress(double Progress, TDZVProcessOperation Operation, TDZVProgressPhase Phase,
                           bool& Cancel) override;
    void DoFileProgress(const std::string& FileName, double Progress, TDZVProcessOperation Operation,
                        TDZVProgressPhase Phase, bool& Cancel) override;
    void DoPassword(const std::string& FileName, std::string& NewPassword, bool& SkipFile) override;
    void DoConfirmOverwrite(const std::string& SourceFileName, std::string& DestFileName, bool& Confirm) override;
    void DoProcessFileFailure(const std::string& FileName, TDZVProcessOperation Operation, int NativeError,
                              int ErrorCode, const std::string& ErrorMessage, TDZVAction& Action) override;

private:
    std::vector<TItemProblem> m_failures;
    std::vector<std::string> m_passwordSkips;
    std::vector<std::string> m_keptFiles;
    bool m_aborted = false;
    bool m_stopOnError = false;
    bool m_cancelled = false;
    TDZVAction m_unattendedAnswer = fxaAbort;
};

}  // namespace sorvel::cli
