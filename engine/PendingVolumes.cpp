// Temporary: single-volume and no traditional items until those readers and writers land.
#include "engine/BaseArchiver.h"
#include "format/Errors.h"

namespace sorvel {

void TBaseArchiver::CopyToVolumes(TStream& Source, int64_t Count, int64_t KeepTogether) {
    (void)KeepTogether;
    m_archiveStream->CopyFrom(Source, Count);
}

bool TBaseArchiver::ReadTraditionalItem(TDirItem&, TStream&, uint64_t&, uint32_t&, TDZVVolumeNumberInfo&) {
    return false;
}

bool TBaseArchiver::CheckTraditionalHeader(const TDirItem&, const std::string&, TDZVVolumeNumberInfo&) {
    return false;
}

}  // namespace sorvel
