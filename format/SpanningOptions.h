// The multi-volume settings of the engine and the volume size limits they give.
#pragma once
#include <cstdint>

#include "format/Types.h"
#include "format/VolumeNumberInfo.h"

namespace sorvel {

class TDZVSpanningOptions {
public:
    static constexpr int64_t kMinCustomVolumeSize = 65536;

    bool AdvancedNaming() const { return m_advancedNaming; }
    void SetAdvancedNaming(bool v) { m_advancedNaming = v; }
    int64_t FirstVolumeSize() const { return m_firstVolumeSize; }
    void SetFirstVolumeSize(int64_t v) { m_firstVolumeSize = v; }
    TDZVVolumeSize VolumeSize() const { return m_volumeSize; }
    void SetVolumeSize(TDZVVolumeSize v) { m_volumeSize = v; }
    int64_t CustomVolumeSize() const { return m_customVolumeSize; }
    // Values below 65,536 store 65,536.
    void SetCustomVolumeSize(int64_t v) { m_customVolumeSize = v < kMinCustomVolumeSize ? kMinCustomVolumeSize : v; }

    // FirstVolumeSize for the first volume when it is above 0, else the limit of VolumeSize;
    // -1 means no limit (the free space of the disk decides).
    int64_t VolumeSizeLimit(const TDZVVolumeNumberInfo& Volume) const;

    void Assign(const TDZVSpanningOptions& Source) { *this = Source; }

private:
    bool m_advancedNaming = true;
    int64_t m_firstVolumeSize = 0;
    TDZVVolumeSize m_volumeSize = vsAutoDetect;
    int64_t m_customVolumeSize = 0;
};

}  // namespace sorvel
