// DeleteFiles: the items selected by FileMasks and ExclusionMasks leave the archive at the commit.
#include "engine/BaseArchiver.h"

namespace sorvel {

void TBaseArchiver::DeleteFiles() {
    CheckActive();
    CheckMultiVolumeModification();
    MarkItemsByMasks();
    BeginUpdate();
    try {
        ProcessItems(poDelete);
    } catch (...) {
        CancelUpdate();
        throw;
    }
    // A run cancelled or aborted inside ProcessItems has cancelled the update: nothing is left to write.
    EndUpdate();
}

}  // namespace sorvel
