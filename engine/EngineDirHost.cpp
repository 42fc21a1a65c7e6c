#include "engine/EngineDirHost.h"

#include "engine/BaseArchiver.h"
#include "engine/VolumeWriter.h"

namespace sorvel {

std::string TEngineDirHost::ArchiveFileName() const { return m_engine.m_fileName; }
bool TEngineDirHost::OEMFileNames() const { return m_engine.m_options.OEMFileNames(); }
std::string TEngineDirHost::SFXStub() const { return m_engine.m_sfxStub; }
bool TEngineDirHost::AcceptMissingEndRecord() const { return m_engine.m_acceptMissingEndRecord; }
TStream* TEngineDirHost::ArchiveStream() { return m_engine.ArchiveStream(); }
TDZVSpanningMode TEngineDirHost::SpanningMode() const { return m_engine.m_spanningMode; }

int32_t TEngineDirHost::CurrentVolumeNumber() const {
    int32_t n = m_engine.m_volumes->Current().VolumeNumber();
    return n < 0 ? 0 : n;
}

void TEngineDirHost::SetFirstVolume() { m_engine.m_volumes->Current().SetFirst(true); }

int64_t TEngineDirHost::FirstVolumeSizeLimit() const {
    TDZVVolumeNumberInfo first;
    first.SetFirst(true);
    return m_engine.m_spanningOptions.VolumeSizeLimit(first);
}

TStream* TEngineDirHost::SwitchVolume(TDZVVolumeNumberInfo& Volume) {
    m_engine.m_volumes->OpenVolume(Volume);
    return m_engine.ArchiveStream();
}

void TEngineDirHost::WriteOrFail(TStream*& Stream, const void* Buffer, size_t Count, int64_t KeepTogether,
                                 TDZVVolumeNumberInfo& Volume) {
    m_engine.m_volumes->WriteOrFail(Buffer, Count, KeepTogether, Volume, Stream);
}

void TEngineDirHost::FinishVolumes(TStream*& Stream) {
    m_engine.m_volumes->FinishVolumes();
    Stream = m_engine.ArchiveStream();
}

}  // namespace sorvel
