// Placeholder for the extraction of one item, so that the item loop links before extraction exists.
// Remove this file when the real ExtractOneItem is in.
#include "engine/BaseArchiver.h"

namespace sorvel {

void TBaseArchiver::ExtractOneItem(int Index, const std::string& TargetDir) {
    (void)Index;
    (void)TargetDir;
}

}  // namespace sorvel
