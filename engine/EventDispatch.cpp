// The event dispatch: the assigned handler, else the observer; the answers recorded for the running verb.
#include "engine/EventDispatch.h"

#include <algorithm>

#include "engine/BaseArchiver.h"

namespace sorvel {

// The observer starts as a default instance, so every dispatch below can call m_observer without a
// null check; SetObserver keeps that rule.
TEventDispatch::TEventDispatch(TBaseArchiver& Engine) : E(Engine), m_observer(std::make_shared<IArchiveObserver>()) {}

void TEventDispatch::SetObserver(std::shared_ptr<IArchiveObserver> Observer) {
    m_observer = Observer ? std::move(Observer) : std::make_shared<IArchiveObserver>();
}

// With no run answers installed, the caller's mode passes through unchanged.
TDZVOverwriteMode TEventDispatch::OverwriteMode(TDZVOverwriteMode Given) const {
    return m_runAnswers ? m_runAnswers->OverwriteMode(Given) : Given;
}

// Both progress dispatches pass their cancel through here, so a cancel is recorded in the running
// verb's result before it is returned; outside a verb it is only returned.
bool TEventDispatch::Cancelled(bool Cancel) {
    if (Cancel && m_runResult) m_runResult->Cancelled = true;
    return Cancel;
}

// An assigned handler sets cancel itself, while the observer returns true to go on, hence the
// negation. The result is inverted again on return, so true means continue.
bool TEventDispatch::OverallProgress(double Progress, TDZVProcessOperation Operation, TDZVProgressPhase Phase) {
    bool cancel = false;
    if (E.OnOverallProgress)
        E.OnOverallProgress(E, Progress, Operation, Phase, cancel);
    else
        cancel = !m_observer->OverallProgress(E, Progress, Operation, Phase);
    return !Cancelled(cancel);
}

bool TEventDispatch::FileProgress(const std::string& FileName, double Progress, TDZVProcessOperation Operation,
                                  TDZVProgressPhase Phase) {
    bool cancel = false;
    if (E.OnFileProgress)
        E.OnFileProgress(E, FileName, Progress, Operation, Phase, cancel);
    else
        cancel = !m_observer->FileProgress(E, FileName, Progress, Operation, Phase);
    return !Cancelled(cancel);
}

bool TEventDispatch::ConfirmOverwrite(const std::string& SourceFileName, std::string& DestFileName) {
    bool confirm = false;
    // A handler's answer is taken as given, starting from false; only the observer's replies can
    // set an answer for all or record a kept file.
    if (E.OnConfirmOverwrite) {
        E.OnConfirmOverwrite(E, SourceFileName, DestFileName, confirm);
        return confirm;
    }
    switch (m_observer->ConfirmOverwrite(E, SourceFileName, DestFileName)) {
        case TOverwriteReply::Yes: return true;
        // For the rest of this run only: the options stay as the caller set them.
        case TOverwriteReply::YesToAll:
            // Only the run's answers change, so OverwriteMode gives omAlways for the later files
            // of this run; with no run answers the reply acts as a single Yes.
            if (m_runAnswers) m_runAnswers->Overwrite = omAlways;
            return true;
        case TOverwriteReply::NoToAll:
            if (m_runAnswers) m_runAnswers->Overwrite = omNever;
            return false;
        // The file is listed as kept in the verb's result, unlike a plain No, which leaves no
        // trace.
        case TOverwriteReply::NotAsked:
            if (m_runResult) m_runResult->Kept.push_back(SourceFileName);
            return false;
        case TOverwriteReply::No: break;
    }
    return false;
}

bool TEventDispatch::ConfirmProcessFile(const std::string& FileName, TDZVProcessOperation Operation) {
    bool confirm = false;
    // Unlike the other questions, this answer is never recorded in the run result.
    if (!E.OnConfirmProcessFile) return m_observer->ConfirmProcessFile(E, FileName, Operation);
    E.OnConfirmProcessFile(E, FileName, Operation, confirm);
    return confirm;
}

bool TEventDispatch::Password(const std::string& FileName, std::string& NewPassword) {
    bool skip = false;
    if (E.OnPassword)
        E.OnPassword(E, FileName, NewPassword, skip);
    else
        skip = !m_observer->Password(E, FileName, NewPassword);
    // Only a skip is recorded; a given password leaves the result untouched.
    if (skip && m_runResult) m_runResult->Skipped.push_back(FileName);
    return !skip;
}

TDZVAction TEventDispatch::ProcessFileFailure(const std::string& FileName, TDZVProcessOperation Operation,
                                              int NativeError, int ErrorCode, const std::string& ErrorMessage) {
    // A handler that leaves action alone yields fxaIgnore.
    TDZVAction action = fxaIgnore;
    if (E.OnProcessFileFailure)
        E.OnProcessFileFailure(E, FileName, Operation, NativeError, ErrorCode, ErrorMessage, action);
    else
        action = m_observer->ProcessFileFailure(E, FileName, Operation, NativeError, ErrorCode, ErrorMessage);
    // A retried item is not a failure yet: it reports again if it fails again.
    if (m_runResult && action != fxaRetry) {
        m_runResult->Failures.push_back({FileName, NativeError, ErrorMessage});
        // An abort is also recorded as a failure before the result is marked aborted.
        if (action == fxaAbort) m_runResult->Aborted = true;
    }
    return action;
}

bool TEventDispatch::RequestVolume(TVolumeQuestion Question, int32_t Number, std::string& VolumeFileName) {
    // Number is clamped to 0, and handlers see it counted from 1: Number 2 builds the name with
    // index 2 and reports volume 3, while Number -1 reports volume 1.
    const int index = Number < 0 ? 0 : Number;
    bool cancel = false;
    switch (Question) {
        case TVolumeQuestion::Blank:
            VolumeFileName = E.BuildVolumeName(VolumeFileName, index);
            if (E.OnRequestBlankVolume) E.OnRequestBlankVolume(E, index + 1, VolumeFileName, cancel);
            else cancel = !m_observer->RequestBlankVolume(E, index + 1, VolumeFileName);
            break;
        // VolumeFileName is already the volume's name (the blank-volume request that came first formed it).
        case TVolumeQuestion::DiskFull:
            if (E.OnDiskFull) E.OnDiskFull(E, index + 1, VolumeFileName, cancel);
            else cancel = !m_observer->DiskFull(E, index + 1, VolumeFileName);
            break;
        case TVolumeQuestion::First:
            // The first and last volumes are named by the fixed indices 0 and -1, whatever Number
            // says.
            VolumeFileName = E.BuildVolumeName(VolumeFileName, 0);
            if (E.OnRequestFirstVolume) E.OnRequestFirstVolume(E, VolumeFileName, cancel);
            else cancel = !m_observer->RequestFirstVolume(E, VolumeFileName);
            break;
        case TVolumeQuestion::Last:
            VolumeFileName = E.BuildVolumeName(VolumeFileName, -1);
            if (E.OnRequestLastVolume) E.OnRequestLastVolume(E, VolumeFileName, cancel);
            else cancel = !m_observer->RequestLastVolume(E, VolumeFileName);
            break;
        case TVolumeQuestion::Middle:
            VolumeFileName = E.BuildVolumeName(VolumeFileName, index);
            if (E.OnRequestMiddleVolume) E.OnRequestMiddleVolume(E, index + 1, VolumeFileName, cancel);
            else cancel = !m_observer->RequestMiddleVolume(E, index + 1, VolumeFileName);
            break;
    }
    return !cancel;
}

// Handlers see names with "/" separators. A name a handler gives may separate with "\\" as well; a name
// it leaves alone keeps every byte (a "\\" in a POSIX name is a character).
namespace {
// An unchanged name returns before the replacement, so its backslashes stay; a handler's "dir\x"
// becomes "dir/x".
void TakeGivenName(std::string& FileName, std::string name) {
    if (name == FileName) return;
    std::replace(name.begin(), name.end(), '\\', '/');
    FileName = std::move(name);
}
}  // namespace

void TEventDispatch::StoreFile(std::string& FileName, uint32_t& FileAttr, std::string& Comment) {
    // The handler works on a copy so that TakeGivenName can tell whether it changed the name.
    std::string name = FileName;
    if (E.OnStoreFile)
        E.OnStoreFile(E, name, FileAttr, Comment);
    else
        m_observer->StoreFile(E, name, FileAttr, Comment);
    TakeGivenName(FileName, std::move(name));
}

void TEventDispatch::ExtractFile(std::string& FileName, uint32_t& FileAttr, const std::string& Comment) {
    std::string name = FileName;
    if (E.OnExtractFile)
        E.OnExtractFile(E, name, FileAttr, Comment);
    else
        m_observer->ExtractFile(E, name, FileAttr, Comment);
    TakeGivenName(FileName, std::move(name));
}

// The same precedence as the other events: an assigned AfterOpen field hides the observer
// entirely.
void TEventDispatch::AfterOpen() {
    if (E.AfterOpen)
        E.AfterOpen(E);
    else
        m_observer->AfterOpen(E);
}

}  // namespace sorvel
