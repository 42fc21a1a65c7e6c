// The event dispatchers: the assigned handler, or the default. The default questions go through the
// installed prompt; without one they take the answer that destroys nothing.
#include <algorithm>

#include "engine/BaseArchiver.h"
#include "engine/VisibleName.h"
#include "format/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel {

void TBaseArchiver::DoOverallProgress(double Progress, TDZVProcessOperation Operation, TDZVProgressPhase Phase,
                                      bool& Cancel) {
    Cancel = false;
    if (OnOverallProgress) OnOverallProgress(*this, Progress, Operation, Phase, Cancel);
}

void TBaseArchiver::DoFileProgress(const std::string& FileName, double Progress, TDZVProcessOperation Operation,
                                   TDZVProgressPhase Phase, bool& Cancel) {
    Cancel = false;
    if (OnFileProgress) OnFileProgress(*this, FileName, Progress, Operation, Phase, Cancel);
}

bool TBaseArchiver::ReportOverall(double Progress, TDZVProcessOperation Operation, TDZVProgressPhase Phase) {
    bool cancel = false;
    DoOverallProgress(Progress, Operation, Phase, cancel);
    if (cancel && m_runResult) m_runResult->Cancelled = true;
    return !cancel;
}

bool TBaseArchiver::ReportFile(const std::string& FileName, double Progress, TDZVProcessOperation Operation,
                               TDZVProgressPhase Phase) {
    bool cancel = false;
    DoFileProgress(FileName, Progress, Operation, Phase, cancel);
    if (cancel && m_runResult) m_runResult->Cancelled = true;
    return !cancel;
}

void TBaseArchiver::DoConfirmOverwrite(const std::string& SourceFileName, std::string& DestFileName, bool& Confirm) {
    if (OnConfirmOverwrite) {
        OnConfirmOverwrite(*this, SourceFileName, DestFileName, Confirm);
        return;
    }
    Confirm = false;  // keep the existing file unless someone says otherwise
    if (!m_prompt) return;
    auto answer = m_prompt->Confirm("Overwrite file \"" + DestFileName + "\" with \"" + SourceFileName + "\"",
                                    {TPromptButton::Yes, TPromptButton::No, TPromptButton::NoToAll,
                                     TPromptButton::YesToAll});
    if (!answer) return;
    switch (*answer) {
        case TPromptButton::Yes: Confirm = true; break;
        // For the rest of this run only: the options stay as the caller set them.
        case TPromptButton::YesToAll:
            Confirm = true;
            if (m_runAnswers) m_runAnswers->Overwrite = omAlways;
            break;
        case TPromptButton::NoToAll:
            if (m_runAnswers) m_runAnswers->Overwrite = omNever;
            break;
        default: break;
    }
}

TDZVOverwriteMode TBaseArchiver::RunOverwriteMode() const {
    return m_runAnswers ? m_runAnswers->OverwriteMode(m_options.OverwriteMode()) : m_options.OverwriteMode();
}

void TBaseArchiver::DoConfirmProcessFile(const std::string& FileName, TDZVProcessOperation Operation, bool& Confirm) {
    if (OnConfirmProcessFile) {
        OnConfirmProcessFile(*this, FileName, Operation, Confirm);
        return;
    }
    Confirm = true;
}

void TBaseArchiver::DoPassword(const std::string& FileName, std::string& NewPassword, bool& SkipFile) {
    if (OnPassword) {
        OnPassword(*this, FileName, NewPassword, SkipFile);
        return;
    }
    SkipFile = true;  // nobody to ask: the item is skipped
    if (!m_prompt) return;
    std::string value = NewPassword;
    if (m_prompt->Input("Password for \"" + VisibleName(FileName) + "\"", "Enter password: ", value)) {
        NewPassword = value;
        SkipFile = false;
    }
}

void TBaseArchiver::DoProcessFileFailure(const std::string& FileName, TDZVProcessOperation Operation, int NativeError,
                                         int ErrorCode, const std::string& ErrorMessage, TDZVAction& Action) {
    Action = fxaIgnore;
    if (OnProcessFileFailure) {
        OnProcessFileFailure(*this, FileName, Operation, NativeError, ErrorCode, ErrorMessage, Action);
        return;
    }
    // An item left out for a reason of its own (a file that cannot be read, a ZIP method this program does
    // not read): the rest goes on, there is nothing to ask, and retrying cannot help.
    if (NativeError == int(TNativeError::ItemLeftOut) || NativeError == int(TNativeError::UnsupportedMethod)) return;
    Action = fxaAbort;  // nobody to ask, or the dialog closed: the operation is undone as a whole
    if (!m_prompt) return;
    auto answer = m_prompt->Confirm(ErrorMessage + ". File processing error, possibly disk is full",
                                    {TPromptButton::Abort, TPromptButton::Retry, TPromptButton::Ignore});
    if (answer == TPromptButton::Retry) Action = fxaRetry;
    if (answer == TPromptButton::Ignore) Action = fxaIgnore;
}

// Handlers see names with "/" separators. A name a handler gives may separate with "\\" as well; a name
// it leaves alone keeps every byte (a "\\" in a POSIX name is a character).
namespace {
void TakeHandlerName(std::string& FileName, std::string name) {
    if (name == FileName) return;
    std::replace(name.begin(), name.end(), '\\', '/');
    FileName = std::move(name);
}
}  // namespace

void TBaseArchiver::DoStoreFile(std::string& FileName, uint32_t& FileAttr, std::string& Comment) {
    if (!OnStoreFile) return;
    std::string name = FileName;
    OnStoreFile(*this, name, FileAttr, Comment);
    TakeHandlerName(FileName, std::move(name));
}

void TBaseArchiver::DoExtractFile(std::string& FileName, uint32_t& FileAttr, const std::string& Comment) {
    if (!OnExtractFile) return;
    std::string name = FileName;
    OnExtractFile(*this, name, FileAttr, Comment);
    TakeHandlerName(FileName, std::move(name));
}

}  // namespace sorvel
