// The directory manager's host: the archive file's settings and the volume services.
#pragma once
#include "engine/ArchiveFile.h"
#include "format/DirHost.h"
#include "format/Options.h"

namespace sorvel {

class TVolumeWriter;

class TEngineDirHost final : public IDZVDirHost {
public:
    // All three are the engine's, read as they are at each call.
    TEngineDirHost(const TArchiveFile& File, const TDZVOptions& Options, TVolumeWriter& Volumes)
        : m_file(File), m_options(Options), m_volumes(Volumes) {}

    std::string ArchiveFileName() const override;
    bool OEMFileNames() const override;
    std::string SFXStub() const override;
    bool AcceptMissingEndRecord() const override;
    TStream* ArchiveStream() override;
    TDZVSpanningMode SpanningMode() const override;
    int32_t CurrentVolumeNumber() const override;
    void SetFirstVolume() override;
    int64_t FirstVolumeSizeLimit() const override;
    TStream* SwitchVolume(TDZVVolumeNumberInfo& Volume) override;
    void WriteOrFail(TStream*& Stream, const void* Buffer, size_t Count, int64_t KeepTogether,
                     TDZVVolumeNumberInfo& Volume) override;
    void FinishVolumes(TStream*& Stream) override;

private:
    const TArchiveFile& m_file;
    const TDZVOptions& m_options;
    TVolumeWriter& m_volumes;
};

}  // namespace sorvel
