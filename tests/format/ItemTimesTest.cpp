#include <gtest/gtest.h>

#include "format/ItemTimes.h"
#include "platform/DosDateTime.h"

using namespace sorvel;

TEST(ItemTimes, TheExtendedTimestampWinsOverTheDosTimeWhenItCarriesTheModificationTime) {
    struct TCase {
        std::vector<uint8_t> Data;  // the 0x5455 field's data, empty: no field
        std::optional<std::time_t> Expected;
    };
    const TCase cases[] = {
        {{}, std::nullopt},
        {{0x01, 0x73, 0x8A, 0x7B, 0x3A}, std::time_t(981174899)},       // flags, mtime little-endian
        {{0x07, 0x73, 0x8A, 0x7B, 0x3A, 1, 2, 3, 4}, std::time_t(981174899)},  // more times follow
        {{0x02, 0x73, 0x8A, 0x7B, 0x3A}, std::nullopt},                 // no modification time announced
        {{0x01, 0x73, 0x8A}, std::nullopt},                             // cut short
        {{0x01, 0xFF, 0xFF, 0xFF, 0xFF}, std::time_t(4294967295)},      // unsigned seconds: 2106
        {{0x01, 0x41, 0x8B, 0x73, 0x84}, std::time_t(2222164801)},      // 2040, past the signed range
    };
    for (const TCase& c : cases) {
        TDirItem item;
        item.LastModDate = uint16_t(DateTimeToDos(1000000000) >> 16);
        item.LastModTime = uint16_t(DateTimeToDos(1000000000) & 0xFFFF);
        item.ExtraFields.push_back({0x000A, 4, {0, 0, 0, 0}});  // another field first
        if (!c.Data.empty()) item.ExtraFields.push_back({kExtendedTimestampID, uint16_t(c.Data.size()), c.Data});
        EXPECT_EQ(ExtendedModificationTime(item), c.Expected) << c.Data.size();
        EXPECT_EQ(ItemModificationTime(item), c.Expected ? *c.Expected : std::time_t(1000000000));
    }
}

// What each flavour holds to the second, and the nearest value the extended timestamp takes otherwise.
TEST(ItemTimes, EachFlavourHoldsItsRangeAndTheTimestampClamps) {
    struct TCase {
        int64_t Time;
        bool NativeHolds, ZipHolds;
        uint32_t Stamp;
    };
    const TCase cases[] = {
        {157766401, false, true, 157766401},       // 1975: before DOS dates, within the timestamp
        {2222164801, true, true, 2222164801u},     // 2040
        {4417977601, false, false, 4294967295u},   // 2110: past both
        {-86400, false, false, 0},                 // 1969
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ItemTimeHolds(true, c.Time), c.NativeHolds) << c.Time;
        EXPECT_EQ(ItemTimeHolds(false, c.Time), c.ZipHolds) << c.Time;
        EXPECT_EQ(ExtendedTimestampValue(c.Time), c.Stamp) << c.Time;
    }
}
