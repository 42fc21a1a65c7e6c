// DeleteFiles: the items selected by FileMasks and ExclusionMasks leave the archive at the commit.
#include "engine/BaseArchiver.h"
#include "engine/UpdateScope.h"

namespace sorvel {

void TBaseArchiver::DeleteFiles() {
    CheckActive();
    CheckMultiVolumeModification();
    MarkItemsByMasks();
    TUpdateScope update(*this);
    ProcessItems(poDelete);
    // A run cancelled or aborted inside ProcessItems has cancelled the update: nothing is left to write.
    update.End();
}

}  // namespace sorvel
