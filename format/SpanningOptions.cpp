/*
 * Maps the spanning settings to a byte limit per volume; a positive first-volume size overrides
 * the preset for the first volume only.
 */
#include "format/SpanningOptions.h"

namespace sorvel {

int64_t TDZVSpanningOptions::VolumeSizeLimit(const TDZVVolumeNumberInfo& Volume) const {
    if (Volume.IsFirst() && m_firstVolumeSize > 0) return m_firstVolumeSize;
    switch (m_volumeSize) {
        case vsAutoDetect: return -1;
        case vsCustom: return m_customVolumeSize;
        case vs1_44MB: return 1457664;
        case vs100MB: return 104857600;
        case vs200MB: return 209715200;
        case vs600MB: return 629145600;
        case vs650MB: return 681574400;
        case vs700MB: return 734003200;
    }
    // Values outside the enumeration also mean no limit.
    return -1;
}

}  // namespace sorvel
