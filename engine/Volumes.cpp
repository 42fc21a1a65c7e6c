// Making a volume the archive stream. Multi-volume archives (naming, requests, spanned writing) build
// on these two entry points; until then every mode works on the single file FileName.
#include "engine/BaseArchiver.h"

namespace sorvel {

void TBaseArchiver::OpenVolume(TDZVVolumeNumberInfo& Volume) {
    if (!m_archiveStream) {
        m_archiveStream = std::make_unique<TFileStream>(m_fileName, m_openMode);
        m_currentVolumeFileName = m_fileName;
    }
    m_currentVolume.SetVolumeNumber(Volume.VolumeNumber());
    m_currentVolume.SetKind(Volume.Kind());
}

void TBaseArchiver::DetectSpanningMode() {
    // Without volume naming no other volume can be found, so every archive opens as one file.
    m_spanningMode = smNone;
}

}  // namespace sorvel
