// Where a commit cuts the archive: the lowest start of the snapshot's items that it rewrites, moved ahead
// while an item it keeps in place would be cut.
#pragma once
#include <cstdint>

#include "format/DirArray.h"

namespace sorvel {

// The truncation point for a commit that rewrites the snapshot's items from position first on (first is
// moved back as needed); directoryStart is where the old directory begins, stubOffset the start for an
// empty snapshot. Linear in the number of items whatever their order or overlaps.
int64_t TruncationPoint(const TDZVDirArray& snap, int32_t& first, int64_t directoryStart, int64_t stubOffset);

}  // namespace sorvel
