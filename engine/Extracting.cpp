// ExtractFiles: the items selected by FileMasks and ExclusionMasks are extracted below BaseDir by the item
// loop's extraction run.
#include "engine/BaseArchiver.h"

namespace sorvel {

void TBaseArchiver::ExtractFiles() {
    CheckActive();
    CheckNoUpdate();
    MarkItemsByMasks();
    ProcessItems(poExtract);
}

}  // namespace sorvel
