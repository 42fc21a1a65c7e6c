// What the directory manager needs from its owner (the engine, or a tool that reads archives): a few
// settings and the volume services. The volume hooks default to a single volume, so a host that only
// handles one stream implements the settings alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "format/Types.h"
#include "format/VolumeNumberInfo.h"
#include "platform/Stream.h"

namespace sorvel {

class IDZVDirHost {
public:
    virtual ~IDZVDirHost() = default;

    // The archive's file name for error messages (empty: messages without a name).
    virtual std::string ArchiveFileName() const = 0;
    virtual bool OEMFileNames() const = 0;
    // The file copied in front of a new archive; empty for none.
    virtual std::string SFXStub() const = 0;
    // Set outside opening: IsEndRecordPresent then answers True whatever it found.
    virtual bool AcceptMissingEndRecord() const = 0;
    // The owner's own archive stream; a manager working on any other stream never switches volumes.
    virtual TStream* ArchiveStream() = 0;

    // ---- volumes (single volume unless overridden) ----
    virtual TDZVSpanningMode SpanningMode() const { return smNone; }
    // The 0-based number of the volume the archive stream is.
    virtual int32_t CurrentVolumeNumber() const { return 0; }
    // A new archive starts on its first volume.
    virtual void SetFirstVolume() {}
    // Size limit of the first volume, -1 for none.
    virtual int64_t FirstVolumeSizeLimit() const { return -1; }
    // Makes the volume Volume names current and returns the archive stream then in use.
    virtual TStream* SwitchVolume(TDZVVolumeNumberInfo& Volume) {
        (void)Volume;
        return ArchiveStream();
    }
    // Writes Count bytes, moving to the next volume where they (and KeepTogether further bytes; -1:
    // the write may be split) do not fit; Stream follows the volume. Raises TNativeError::ShortWrite when fewer
    // bytes were written.
    virtual void WriteOrFail(TStream*& Stream, const void* Buffer, size_t Count, int64_t KeepTogether,
                             TDZVVolumeNumberInfo& Volume);
    // Called after the end record of a multi-volume archive was written (renaming of the last volume).
    virtual void FinishVolumes(TStream*& Stream) { (void)Stream; }
};

// The settings of a host that works on one stream.
struct TDZVDirSettings {
    std::string ArchiveFileName;
    bool OEMFileNames = true;
    std::string SFXStub;
    bool AcceptMissingEndRecord = true;
};

// A single-volume host made of settings, for tools and tests that read or write a directory without an
// engine.
class TDZVSingleVolumeHost final : public IDZVDirHost {
public:
    explicit TDZVSingleVolumeHost(TStream* stream = nullptr, TDZVDirSettings settings = {})
        : Settings(std::move(settings)), Stream(stream) {}

    std::string ArchiveFileName() const override { return Settings.ArchiveFileName; }
    bool OEMFileNames() const override { return Settings.OEMFileNames; }
    std::string SFXStub() const override { return Settings.SFXStub; }
    bool AcceptMissingEndRecord() const override { return Settings.AcceptMissingEndRecord; }
    TStream* ArchiveStream() override { return Stream; }

    TDZVDirSettings Settings;
    TStream* Stream;
};

}  // namespace sorvel
