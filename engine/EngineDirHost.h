// The engine as the directory manager's host: its settings and its volume services.
#pragma once
#include "format/DirHost.h"

namespace sorvel {

class TBaseArchiver;

class TEngineDirHost final : public IDZVDirHost {
public:
    explicit TEngineDirHost(TBaseArchiver& engine) : m_engine(engine) {}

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
    TBaseArchiver& m_engine;
};

}  // namespace sorvel
