/*
 * Implements the directory manager's host interface by passing each query to the engine's
 * archive-file settings, options or volume writer. These are held by reference, so every call sees
 * their current values. Volume switching and writing go to the writer. SwitchVolume and
 * FinishVolumes hand back the writer's stream as it stands after their work.
 */
#include "engine/EngineDirHost.h"

#include "engine/VolumeWriter.h"

namespace sorvel {

std::string TEngineDirHost::ArchiveFileName() const { return m_file.FileName; }
bool TEngineDirHost::OEMFileNames() const { return m_options.OEMFileNames(); }
std::string TEngineDirHost::SFXStub() const { return m_file.SFXStub; }
bool TEngineDirHost::AcceptMissingEndRecord() const { return m_file.AcceptMissingEndRecord; }
TStream* TEngineDirHost::ArchiveStream() { return m_volumes.Stream(); }
TDZVSpanningMode TEngineDirHost::SpanningMode() const { return m_file.SpanningMode; }

int32_t TEngineDirHost::CurrentVolumeNumber() const {
    // A negative volume number is reported as 0.
    int32_t n = m_volumes.Current().VolumeNumber();
    return n < 0 ? 0 : n;
}

void TEngineDirHost::SetFirstVolume() { m_volumes.Current().SetFirst(true); }

int64_t TEngineDirHost::FirstVolumeSizeLimit() const {
    TDZVVolumeNumberInfo first;
    first.SetFirst(true);
    return m_file.SpanningOptions.VolumeSizeLimit(first);
}

TStream* TEngineDirHost::SwitchVolume(TDZVVolumeNumberInfo& Volume) {
    m_volumes.OpenVolume(Volume);
    return m_volumes.Stream();
}

void TEngineDirHost::WriteOrFail(TStream*& Stream, const void* Buffer, size_t Count, int64_t KeepTogether,
                                 TDZVVolumeNumberInfo& Volume) {
    m_volumes.WriteOrFail(Buffer, Count, KeepTogether, Volume, Stream);
}

void TEngineDirHost::FinishVolumes(TStream*& Stream) {
    m_volumes.FinishVolumes();
    Stream = m_volumes.Stream();
}

}  // namespace sorvel
