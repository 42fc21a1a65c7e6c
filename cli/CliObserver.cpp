#include "cli/CliObserver.h"

#include "cli/ProgressLine.h"
#include "engine/BaseArchiver.h"
#include "engine/PasswordCheck.h"
#include "format/Errors.h"
#include "platform/Interruption.h"

namespace sorvel::cli {

bool TCliObserver::OverallProgress(TBaseArchiver&, double Progress, TDZVProcessOperation, TDZVProgressPhase) {
    if (m_progress.Enabled()) m_progress.Overall(Progress);
    return TInterruption::Signal() == 0;
}

bool TCliObserver::FileProgress(TBaseArchiver&, const std::string& FileName, double Progress, TDZVProcessOperation,
                                TDZVProgressPhase Phase) {
    // The hidden password check entry is shown without its name.
    if (m_progress.Enabled()) m_progress.File(IsPasswordCheckEntry(FileName) ? std::string() : FileName, Progress, Phase);
    return TInterruption::Signal() == 0;
}

TDZVAction TCliObserver::ProcessFileFailure(TBaseArchiver& Sender, const std::string& FileName,
                                            TDZVProcessOperation Operation, int NativeError, int ErrorCode,
                                            const std::string& ErrorMessage) {
    // An item the engine leaves out for a reason of its own is never asked about: the engine's answer.
    if (NativeError == int(TNativeError::ItemLeftOut))
        return IArchiveObserver::ProcessFileFailure(Sender, FileName, Operation, NativeError, ErrorCode, ErrorMessage);
    if (m_stopOnError) return fxaAbort;
    IDZVPrompt* prompt = Sender.Prompt();
    if (!prompt) return m_unattendedAnswer;
    // The question names the failure only: the engine's own text guesses at a full disk, which a damaged
    // item is not.
    const auto answer = prompt->Confirm(ErrorMessage + "\nAbort the whole operation, retry this item or skip it (Ignore)?",
                                        {TPromptButton::Abort, TPromptButton::Retry, TPromptButton::Ignore});
    return answer == TPromptButton::Retry    ? fxaRetry
           : answer == TPromptButton::Ignore ? fxaIgnore
                                             : fxaAbort;
}

}  // namespace sorvel::cli
