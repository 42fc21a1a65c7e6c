/*
 * Tests TruncationPoint, which takes an item snapshot, the index of the first item to be rewritten
 * and the central directory's start. It returns the offset where the archive may be cut, and it
 * may lower that index. Items builds entries from (offset, stored size) pairs, and End gives where
 * an item's data ends: local header, 4-byte name, then data. Reference restates the rule by
 * restarting, and both table cases and seeded random layouts must give the same offset and index
 * as that rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/TruncationPoint.h"
#include "format/FormatConstants.h"

using namespace sorvel;

namespace {

// Items as (offset, stored size), names of 4 bytes.
TDZVDirArray Items(const std::vector<std::pair<uint64_t, uint64_t>>& ranges) {
    TDZVDirArray a;
    for (const auto& [offset, size] : ranges) {
        TDirItem item;
        item.FileName = "name";
        item.FileNameLength = 4;
        item.SetLocalHeaderOffset64(offset);
        item.CompressedSize = uint32_t(size);
        a.Add(item);
    }
    return a;
}

uint64_t End(const TDirItem& item) { return item.LocalHeaderOffset64() + kLocalHeaderSize + 4 + item.CompressedSize; }

// The rule stated the slow way: restart from the first item that would be cut until none is.
int64_t Reference(const TDZVDirArray& snap, int32_t& first, int64_t directoryStart) {
    for (;;) {
        // Every item from first on is rewritten, so the cut can be no later than the lowest header
        // offset among them, or the directory start when there are none.
        uint64_t t = uint64_t(directoryStart);
        for (int32_t j = first; j < snap.Count(); ++j) t = std::min(t, snap.ItemPtr(j).LocalHeaderOffset64());
        int32_t cut = first;
        // An earlier item that ends past t would lose its tail. first moves back to the earliest
        // such item, and the next pass recomputes t, which can only drop. first strictly decreases
        // on each restart, so the loop ends.
        for (int32_t i = 0; i < first; ++i)
            if (End(snap.ItemPtr(i)) > t) {
                cut = i;
                break;
            }
        // Example "the second lies in front": with first 1, t = min(88, 0) = 0, and item 0 ends
        // past 0, so first becomes 0. The next pass gives t = 0 with no item before it, and 0 is
        // returned.
        if (cut == first) return int64_t(t);
        first = cut;
    }
}

}  // namespace

TEST(TruncationPoint, KeepsEveryItemInFrontWhole) {
    struct TCase {
        const char* Label;
        std::vector<std::pair<uint64_t, uint64_t>> Ranges;
        int32_t First;
        int64_t DirectoryStart;
        int32_t ExpectFirst;
        int64_t ExpectPoint;
    };
    const std::vector<TCase> cases = {
        {"append", {{0, 10}, {44, 10}}, 2, 88, 2, 88},
        {"change the second", {{0, 10}, {44, 10}}, 1, 88, 1, 44},
        {"the second lies in front", {{44, 10}, {0, 10}}, 1, 88, 0, 0},
        {"reversed, change the last", {{88, 10}, {44, 10}, {0, 10}}, 2, 132, 0, 0},
        {"a chain that overlaps", {{0, 30}, {40, 30}, {80, 30}, {120, 30}}, 4, 150, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        int32_t first = c.First;
        // first is passed by reference and comes back lowered when earlier items had to be cut as
        // well.
        EXPECT_EQ(TruncationPoint(Items(c.Ranges), first, c.DirectoryStart, 0), c.ExpectPoint);
        EXPECT_EQ(first, c.ExpectFirst);
    }
    int32_t first = 0;
    EXPECT_EQ(TruncationPoint(TDZVDirArray(), first, 0, 17), 17);  // an empty archive starts behind its stub
}

TEST(TruncationPoint, AgreesWithTheRuleOnRandomLayouts) {
    // The fixed seed makes every run check the same 300 layouts. Offsets are drawn in any order
    // and may overlap.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const int n = 1 + int(random() % 12);
        std::vector<std::pair<uint64_t, uint64_t>> ranges;
        for (int i = 0; i < n; ++i) ranges.push_back({random() % 400, random() % 60});
        const TDZVDirArray snap = Items(ranges);
        const int64_t directoryStart = 500;
        // start goes up to n inclusive, the case where every item is kept and only appended to.
        for (int32_t start = 0; start <= n; ++start) {
            int32_t fast = start, slow = start;
            EXPECT_EQ(TruncationPoint(snap, fast, directoryStart, 0), Reference(snap, slow, directoryStart));
            EXPECT_EQ(fast, slow);
        }
    }
}
