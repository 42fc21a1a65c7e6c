// ExtractFiles and ExtractItems: the items selected by masks or by index are extracted below BaseDir by the item
// loop's extraction run.
#include "engine/BaseArchiver.h"

namespace sorvel {

void TBaseArchiver::ExtractFiles() {
    CheckActive();
    CheckNoUpdate();
    MarkItemsByMasks();
    ProcessItems(poExtract);
}

void TBaseArchiver::ExtractItems(const std::vector<int32_t>& Indices) {
    CheckActive();
    CheckNoUpdate();
    MarkItemsByIndices(Indices);
    ProcessItems(poExtract);
}

}  // namespace sorvel
