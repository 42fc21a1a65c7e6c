// The tool's answers to the engine's events: the progress line follows them and a cancelling signal is
// passed on as a cancelled progress event (the engine's own way out, which rolls back a change and removes
// pending files); a failing item is asked about on a terminal unless --stop-on-error, else answered as the
// command says. The other questions are the default observer's (the terminal prompt, when there is one).
#pragma once
#include "engine/Observer.h"

namespace sorvel::cli {

class TProgressLine;

class TCliObserver final : public IArchiveObserver {
public:
    explicit TCliObserver(TProgressLine& Progress) : m_progress(Progress) {}

    // The answer to a failing item when nobody can be asked (no terminal, or --stop-on-error): Abort
    // undoes or stops the operation, Ignore skips the item and goes on. Abort unless set.
    void SetUnattendedFailureAnswer(TDZVAction Action) { m_unattendedAnswer = Action; }
    // --stop-on-error: every failure is answered with Abort, also on a terminal.
    void SetStopOnError(bool Value) { m_stopOnError = Value; }

    bool OverallProgress(TBaseArchiver& Sender, double Progress, TDZVProcessOperation Operation,
                         TDZVProgressPhase Phase) override;
    bool FileProgress(TBaseArchiver& Sender, const std::string& FileName, double Progress,
                      TDZVProcessOperation Operation, TDZVProgressPhase Phase) override;
    TDZVAction ProcessFileFailure(TBaseArchiver& Sender, const std::string& FileName, TDZVProcessOperation Operation,
                                  int NativeError, int ErrorCode, const std::string& ErrorMessage) override;

private:
    TProgressLine& m_progress;
    bool m_stopOnError = false;
    TDZVAction m_unattendedAnswer = fxaAbort;
};

}  // namespace sorvel::cli
