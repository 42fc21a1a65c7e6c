/*
 * Default single-volume write for a directory host: the volume arguments are ignored, and a short
 * write raises ShortWrite with the archive's name.
 */
#include "format/DirHost.h"

#include "format/Errors.h"

namespace sorvel {

namespace {
}

void IDZVDirHost::WriteOrFail(TStream*& Stream, const void* Buffer, size_t Count, int64_t KeepTogether,
                              TDZVVolumeNumberInfo& Volume) {
    (void)KeepTogether;
    (void)Volume;
    if (Count == 0) return;
    if (Stream->Write(Buffer, Count) != Count) throw EDZVException(TNativeError::ShortWrite, ArchiveFileName());
}

}  // namespace sorvel
