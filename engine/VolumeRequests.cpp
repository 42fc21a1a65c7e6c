// The volume requests: the volume's file name, then the handler or the default. Split volumes are
// found or refused without a word; spanned volumes ask the user to change the disk, through the prompt
// interface (without one, the request is cancelled).
#include <cstdio>
#include <limits>

#include "engine/BaseArchiver.h"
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

}  // namespace

TVolumeEventSink TBaseArchiver::VolumeEvents() {
    TVolumeEventSink sink;
    sink.AskVolume = [this](TVolumeQuestion Question, int32_t Number, std::string& Name) {
        bool cancel = false;
        switch (Question) {
            case TVolumeQuestion::Blank: DoRequestBlankVolume(Number, Name, cancel); break;
            case TVolumeQuestion::DiskFull: DoDiskFull(Number, Name, cancel); break;
            case TVolumeQuestion::First: DoRequestFirstVolume(Name, cancel); break;
            case TVolumeQuestion::Last: DoRequestLastVolume(Name, cancel); break;
            case TVolumeQuestion::Middle: DoRequestMiddleVolume(Number, Name, cancel); break;
        }
        return !cancel;
    };
    sink.LastVolumeName = [this] { return BuildVolumeName(m_file.FileName, -1); };
    sink.StreamReplaced = [this](TStream& Stream) {
        if (m_dirManager) m_dirManager->RebindStream(Stream);
    };
    return sink;
}

void TBaseArchiver::DoRequestBlankVolume(int VolumeNumber, std::string& VolumeFileName, bool& Cancel) {
    int index = VolumeNumber < 0 ? 0 : VolumeNumber;
    VolumeFileName = BuildVolumeName(VolumeFileName, index);
    Cancel = false;
    if (OnRequestBlankVolume)
        OnRequestBlankVolume(*this, index + 1, VolumeFileName, Cancel);
    else if (m_file.SpanningMode == smSpanning)
        Cancel = !AskOk(Prompt(), Format(kInsertBlankDisk, index + 1));
}

void TBaseArchiver::DoRequestFirstVolume(std::string& VolumeFileName, bool& Cancel) {
    VolumeFileName = BuildVolumeName(VolumeFileName, 0);
    Cancel = false;
    if (OnRequestFirstVolume)
        OnRequestFirstVolume(*this, VolumeFileName, Cancel);
    else if (m_file.SpanningMode == smSpanning)
        Cancel = !AskOk(Prompt(), kInsertFirstDisk);
    else
        Cancel = m_file.OpenMode != fm::Create && !FileExists(VolumeFileName);
}

void TBaseArchiver::DoRequestLastVolume(std::string& VolumeFileName, bool& Cancel) {
    VolumeFileName = BuildVolumeName(VolumeFileName, -1);
    Cancel = false;
    if (OnRequestLastVolume) {
        OnRequestLastVolume(*this, VolumeFileName, Cancel);
    } else if (m_file.SpanningMode == smSpanning) {
        Cancel = !AskOk(Prompt(), kInsertLastDisk);
        while (!Cancel && !FileExists(VolumeFileName))
            Cancel = !AskOk(Prompt(), Format(kLastDiskFileMissing, ToPlatformSeparators(VolumeFileName).c_str()));
    } else {
        Cancel = !FileExists(VolumeFileName);
    }
}

void TBaseArchiver::DoRequestMiddleVolume(int VolumeNumber, std::string& VolumeFileName, bool& Cancel) {
    int index = VolumeNumber < 0 ? 0 : VolumeNumber;
    VolumeFileName = BuildVolumeName(VolumeFileName, index);
    Cancel = false;
    if (OnRequestMiddleVolume)
        OnRequestMiddleVolume(*this, index + 1, VolumeFileName, Cancel);
    else if (m_file.SpanningMode == smSpanning)
        Cancel = !AskOk(Prompt(), Format(kInsertDisk, index + 1));
    else
        Cancel = !FileExists(VolumeFileName);
}

// VolumeFileName is already the volume's name (the blank-volume request that came first formed it).
void TBaseArchiver::DoDiskFull(int VolumeNumber, std::string& VolumeFileName, bool& Cancel) {
    int index = VolumeNumber < 0 ? 0 : VolumeNumber;
    Cancel = false;
    if (OnDiskFull) {
        OnDiskFull(*this, index + 1, VolumeFileName, Cancel);
    } else if (m_file.SpanningMode == smSpanning) {
        TDZVVolumeNumberInfo volume;
        volume.SetNumber(index);
        int64_t required = m_file.SpanningOptions.VolumeSizeLimit(volume);
        if (required <= 0) required = kMinVolumeFree + 1;
        std::string dir = ExtractFilePath(VolumeFileName);
        int64_t free = DiskFree(dir.empty() ? std::string(".") : dir);
        Cancel = !AskOk(Prompt(), Format(kDiskFull, static_cast<long long>(required),
                                         static_cast<long long>(free < 0 ? 0 : free)));
    } else {
        Cancel = true;
    }
}

}  // namespace sorvel
