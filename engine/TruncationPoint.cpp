#include "engine/TruncationPoint.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "format/FormatConstants.h"

namespace sorvel {

namespace {

// Where an item's bytes end at the least (its local name and extra may be longer than the central ones).
uint64_t LeastItemEnd(const TDirItem& item) {
    const uint64_t offset = item.LocalHeaderOffset64();
    const uint64_t data = std::min<uint64_t>(item.CompressedSize64(), uint64_t(INT64_MAX) / 2);
    const uint64_t length = kLocalHeaderSize + item.FileNameLength + data;
    return offset > UINT64_MAX - length ? UINT64_MAX : offset + length;
}

}  // namespace

// An archive whose items lie out of order is rewritten from further ahead rather than damaged. The answer is
// the last position f <= first where no item before f ends behind the lowest offset from f on: one pass over
// prefix and suffix extremes finds it (any f between a violating item and the position it spoils is spoiled
// as well).
int64_t TruncationPoint(const TDZVDirArray& snap, int32_t& first, int64_t directoryStart, int64_t stubOffset) {
    const int32_t n = snap.Count();
    if (n == 0) {
        first = 0;
        return std::max<int64_t>(stubOffset, 0);
    }
    // lowest[f]: the lowest local header offset from item f on (the directory's start for f = n).
    std::vector<uint64_t> lowest(size_t(n) + 1);
    lowest[size_t(n)] = uint64_t(directoryStart);
    for (int32_t j = n - 1; j >= 0; --j)
        lowest[size_t(j)] = std::min(lowest[size_t(j) + 1], snap.ItemPtr(j).LocalHeaderOffset64());
    // furthest: the furthest least end of the items before f, growing with f.
    std::vector<uint64_t> furthest(size_t(first) + 1);
    furthest[0] = 0;
    for (int32_t i = 0; i < first; ++i)
        furthest[size_t(i) + 1] = std::max(furthest[size_t(i)], LeastItemEnd(snap.ItemPtr(i)));
    int32_t f = first;
    while (f > 0 && furthest[size_t(f)] > lowest[size_t(f)]) --f;
    first = f;
    return int64_t(std::min<uint64_t>(lowest[size_t(f)], uint64_t(INT64_MAX)));
}

}  // namespace sorvel
