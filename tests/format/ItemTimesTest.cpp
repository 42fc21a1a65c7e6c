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
