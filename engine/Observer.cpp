// The observer's defaults: the answer that loses nothing, or the engine's prompt's answer. Split volumes
// are found or refused without a word; spanned volumes ask the user to change the disk.
#include "engine/Observer.h"

#include <cstdio>

#include "engine/BaseArchiver.h"
#include "engine/VisibleName.h"
#include "format/Errors.h"
#include "platform/DiskSpace.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {

const char* const kInsertBlankDisk = "Please insert a blank disk #%d";
const char* const kInsertFirstDisk = "Please insert the first disk";
const char* const kInsertLastDisk = "Please insert the last disk";
const char* const kLastDiskFileMissing =
    "File '%s' not found on inserted disk. Please insert last disk with required file";
const char* const kInsertDisk = "Please insert disk #%d";
const char* const kDiskFull =
    "Disk is full. Required free space: %lld bytes, but available only: %lld bytes. Clean the disk or find "
    "another blank disk";
// Without a size limit a volume still needs more than this (the blank-volume check of OpenVolume).
constexpr int64_t kMinVolumeFree = 65536;

template <typename... Args>
std::string Format(const char* text, Args... args) {
    int n = std::snprintf(nullptr, 0, text, args...);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, text, args...);
    return out;
}

// OK and Cancel; anything but OK (a closed dialog, no prompt at all) cancels.
bool AskOk(IDZVPrompt* prompt, const std::string& text) {
    if (!prompt) return false;
    return prompt->Confirm(text, {TPromptButton::Ok, TPromptButton::Cancel}) == TPromptButton::Ok;
}

bool Spanned(const TBaseArchiver& Sender) { return Sender.SpanningMode() == smSpanning; }

}  // namespace

bool IArchiveObserver::OverallProgress(TBaseArchiver&, double, TDZVProcessOperation, TDZVProgressPhase) {
    return true;
}

bool IArchiveObserver::FileProgress(TBaseArchiver&, const std::string&, double, TDZVProcessOperation,
                                    TDZVProgressPhase) {
    return true;
}

TOverwriteReply IArchiveObserver::ConfirmOverwrite(TBaseArchiver& Sender, const std::string& SourceFileName,
                                                    std::string& DestFileName) {
    IDZVPrompt* prompt = Sender.Prompt();
    if (!prompt) return TOverwriteReply::NotAsked;  // keep the existing file unless someone says otherwise
    auto answer = prompt->Confirm("Overwrite file \"" + DestFileName + "\" with \"" + SourceFileName + "\"",
                                  {TPromptButton::Yes, TPromptButton::No, TPromptButton::NoToAll,
                                   TPromptButton::YesToAll});
    if (!answer) return TOverwriteReply::No;
    switch (*answer) {
        case TPromptButton::Yes: return TOverwriteReply::Yes;
        case TPromptButton::YesToAll: return TOverwriteReply::YesToAll;
        case TPromptButton::NoToAll: return TOverwriteReply::NoToAll;
        default: return TOverwriteReply::No;
    }
}

bool IArchiveObserver::ConfirmProcessFile(TBaseArchiver&, const std::string&, TDZVProcessOperation) { return true; }

bool IArchiveObserver::Password(TBaseArchiver& Sender, const std::string& FileName, std::string& NewPassword) {
    IDZVPrompt* prompt = Sender.Prompt();
    if (!prompt) return false;  // nobody to ask: the item is skipped
    std::string value = NewPassword;
    if (!prompt->Input("Password for \"" + VisibleName(FileName) + "\"", "Enter password: ", value)) return false;
    NewPassword = value;
    return true;
}

TDZVAction IArchiveObserver::ProcessFileFailure(TBaseArchiver& Sender, const std::string&, TDZVProcessOperation,
                                                int NativeError, int, const std::string& ErrorMessage) {
    // An item left out for a reason of its own (a file that cannot be read, a ZIP method this program does
    // not read): the rest goes on, there is nothing to ask, and retrying cannot help.
    if (NativeError == int(TNativeError::ItemLeftOut) || NativeError == int(TNativeError::UnsupportedMethod))
        return fxaIgnore;
    IDZVPrompt* prompt = Sender.Prompt();
    // Nobody to ask, or the dialog closed: the operation is undone as a whole.
    if (!prompt) return fxaAbort;
    auto answer = prompt->Confirm(ErrorMessage + ". File processing error, possibly disk is full",
                                  {TPromptButton::Abort, TPromptButton::Retry, TPromptButton::Ignore});
    if (answer == TPromptButton::Retry) return fxaRetry;
    if (answer == TPromptButton::Ignore) return fxaIgnore;
    return fxaAbort;
}

bool IArchiveObserver::RequestBlankVolume(TBaseArchiver& Sender, int VolumeNumber, std::string&) {
    return !Spanned(Sender) || AskOk(Sender.Prompt(), Format(kInsertBlankDisk, VolumeNumber));
}

bool IArchiveObserver::RequestFirstVolume(TBaseArchiver& Sender, std::string& VolumeFileName) {
    if (Spanned(Sender)) return AskOk(Sender.Prompt(), kInsertFirstDisk);
    return Sender.OpenMode() == fm::Create || FileExists(VolumeFileName);
}

bool IArchiveObserver::RequestLastVolume(TBaseArchiver& Sender, std::string& VolumeFileName) {
    if (!Spanned(Sender)) return FileExists(VolumeFileName);
    bool ok = AskOk(Sender.Prompt(), kInsertLastDisk);
    while (ok && !FileExists(VolumeFileName))
        ok = AskOk(Sender.Prompt(), Format(kLastDiskFileMissing, ToPlatformSeparators(VolumeFileName).c_str()));
    return ok;
}

bool IArchiveObserver::RequestMiddleVolume(TBaseArchiver& Sender, int VolumeNumber, std::string& VolumeFileName) {
    if (Spanned(Sender)) return AskOk(Sender.Prompt(), Format(kInsertDisk, VolumeNumber));
    return FileExists(VolumeFileName);
}

// VolumeFileName is already the volume's name (the blank-volume request that came first formed it).
bool IArchiveObserver::DiskFull(TBaseArchiver& Sender, int VolumeNumber, std::string& VolumeFileName) {
    if (!Spanned(Sender)) return false;
    TDZVVolumeNumberInfo volume;
    volume.SetNumber(VolumeNumber - 1);
    int64_t required = Sender.SpanningOptions().VolumeSizeLimit(volume);
    if (required <= 0) required = kMinVolumeFree + 1;
    std::string dir = ExtractFilePath(VolumeFileName);
    int64_t free = DiskFree(dir.empty() ? std::string(".") : dir);
    return AskOk(Sender.Prompt(), Format(kDiskFull, static_cast<long long>(required),
                                         static_cast<long long>(free < 0 ? 0 : free)));
}

void IArchiveObserver::StoreFile(TBaseArchiver&, std::string&, uint32_t&, std::string&) {}

void IArchiveObserver::ExtractFile(TBaseArchiver&, std::string&, uint32_t&, const std::string&) {}

void IArchiveObserver::AfterOpen(TBaseArchiver&) {}

}  // namespace sorvel
