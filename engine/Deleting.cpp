// DeleteFiles and DeleteItems: the items selected by FileMasks and ExclusionMasks, or by their indices, leave
// the archive at the commit.
#include "engine/BaseArchiver.h"
#include "engine/UpdateScope.h"

namespace sorvel {

void TBaseArchiver::DeleteFiles() {
    CheckActive();
    CheckMultiVolumeModification();
    MarkItemsByMasks();
    DeleteMarkedItems();
}

void TBaseArchiver::DeleteItems(const std::vector<int32_t>& Indices) {
    CheckActive();
    CheckMultiVolumeModification();
    MarkItemsByIndices(Indices);
    DeleteMarkedItems();
}

void TBaseArchiver::DeleteMarkedItems() {
    TUpdateScope update(*this);
    ProcessItems(poDelete);
    // A run cancelled or aborted inside ProcessItems has cancelled the update: nothing is left to write.
    update.End();
}

}  // namespace sorvel
