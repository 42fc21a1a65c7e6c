/*
 * Tests the engine's item search and marking. Enter puts items straight into the working directory
 * of an update opened on a TAddingSetup, and Found walks FindFirst and FindNext, collecting stored
 * path plus file name. Each test compares that list with what a mask, the recurse option and an
 * attribute set should let through. MarkItemsByMasks is checked through each item's Marked flag,
 * after the engine's file masks, exclusion masks and search attributes have been set.
 */
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/WorkingDirectoryFixture.h"
#include "format/ItemSelection.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// Enters items with names and attributes straight into the working directory of an open update.
void Enter(TAddingSetup& s, const std::vector<std::pair<std::string, uint32_t>>& items) {
    // An update is opened only when none is open, so a second Enter on the same setup does not
    // nest another BeginUpdate.
    if (s.engine.UpdateCount() == 0) s.engine.BeginUpdate();
    for (const auto& [name, attr] : items) {
        TDirItem item;
        item.FileName = name;
        item.ExternalAttributes = attr;
        // These fixed sizes and CRC are what the first test reads back through FindFirst.
        item.UncompressedSize = 10;
        item.CompressedSize = 4;
        item.Crc32 = 0x1234;
        s.Items().Add(item);
    }
}

std::vector<std::string> Found(TBaseArchiver& engine, const std::string& mask, int attr) {
    std::vector<std::string> out;
    TDZVArchiveItem item;
    // FindFirst fills item and returns whether anything matched, and the loop ends at the first
    // false from FindNext, so an empty list means no match.
    for (bool more = engine.FindFirst(mask, item, attr); more; more = engine.FindNext(item))
        out.push_back(item.StoredPath + item.FileName);
    return out;
}

using List = std::vector<std::string>;

}  // namespace

TEST(Selection, FindFirstWithStarDotStarYieldsEveryItemInOrderAndFindNextStopsCleanly) {
    TAddingSetup s;
    Enter(s, {{"b.txt", 0x20}, {"docs/", 0x10}, {"docs/a.txt", 0x21}, {"noext", 0x22}, {"sys.bin", 0x24}});
    // The set 63 includes the directory (0x10), hidden (0x02) and system (0x04) bits, so all five
    // items come back in the order they were entered.
    EXPECT_EQ(Found(s.engine, "*.*", 63), (List{"b.txt", "docs", "docs/a.txt", "noext", "sys.bin"}));

    TDZVArchiveItem item;
    ASSERT_TRUE(s.engine.FindFirst("sys.bin", item, 63));
    EXPECT_EQ(item.FileName, "sys.bin");
    EXPECT_EQ(item.UncompressedSize, 10u);
    EXPECT_EQ(item.CompressedSize, 4u);
    EXPECT_EQ(item.CRC, 0x1234u);
    EXPECT_EQ(item.ExternalFileAttributes, 0x24u);
    // Index 4 is sys.bin's zero-based position among the five items entered.
    EXPECT_EQ(item.Handle.Index, 4);
    const TDZVArchiveItem before = item;
    // Once the search is exhausted, each further FindNext returns false and leaves item exactly as
    // the last match set it.
    EXPECT_FALSE(s.engine.FindNext(item));
    EXPECT_FALSE(s.engine.FindNext(item));
    EXPECT_EQ(item.FileName, before.FileName);
    EXPECT_EQ(item.CRC, before.CRC);
    EXPECT_EQ(item.Handle.Index, before.Handle.Index);
    EXPECT_EQ(item.Handle.SearchMask, before.Handle.SearchMask);
}

TEST(Selection, SearchMasksWithPathsDrivesAndTheRecurseRule) {
    struct TCase {
        const char* mask;
        bool recurse;
        List expected;
    };
    // A backslash in a mask acts as a separator. Without recursion, only the exact directory in
    // the mask is searched. With recursion, a bare name is also looked for in every subdirectory,
    // and the uppercase mask still finds docs/sub/a.txt.
    const TCase cases[] = {
        {"docs\\*.txt", true, {"docs/a.txt", "docs/sub/a.txt"}},
        {"docs/*.txt", false, {"docs/a.txt"}},
        {"*.txt", true, {"top.txt", "docs/a.txt", "docs/sub/a.txt", "other/a.txt"}},
        {"*.txt", false, {"top.txt"}},
        {"a.txt", true, {"docs/a.txt", "docs/sub/a.txt", "other/a.txt"}},
        {"DOCS/SUB/A.TXT", false, {}},  // the directory rule compares exactly
        {"DOCS/SUB/A.TXT", true, {"docs/sub/a.txt"}},
        {"C:\\docs\\*.txt", true, {}},  // ":" is no drive: the mask matches no stored name
        {"/docs/*.txt", true, {}},
        {"", true, {}},
    };
    for (const TCase& c : cases) {
        // Each case gets a fresh setup, so one case's recurse setting cannot carry over to the
        // next.
        TAddingSetup s;
        Enter(s, {{"top.txt", 0x20}, {"docs/a.txt", 0x20}, {"docs/sub/a.txt", 0x20}, {"other/a.txt", 0x20}});
        s.engine.Options().SetRecurse(c.recurse);
        EXPECT_EQ(Found(s.engine, c.mask, 63), c.expected) << c.mask << " " << c.recurse;
    }
}

TEST(Selection, AttributeSetsSkipDirectoriesHiddenAndSystemItems) {
    TAddingSetup s;
    Enter(s, {{"plain", 0x20}, {"ro", 0x21}, {"hidden", 0x22}, {"system", 0x24}, {"dir/", 0x10}, {"hdir/", 0x12},
              {"posix", 0x81A40020}});
    EXPECT_EQ(Found(s.engine, "*", 63), (List{"plain", "ro", "hidden", "system", "dir", "hdir", "posix"}));
    // 10431 has every bit of 63 plus higher bits, and the list is unchanged, so those higher bits
    // narrow nothing here.
    EXPECT_EQ(Found(s.engine, "*", 10431), (List{"plain", "ro", "hidden", "system", "dir", "hdir", "posix"}));
    EXPECT_EQ(Found(s.engine, "*", 63 & ~0x10), (List{"plain", "ro", "hidden", "system", "posix"}));
    // hdir (0x12) drops out along with hidden, because it carries the hidden bit as well as the
    // directory bit.
    EXPECT_EQ(Found(s.engine, "*", 63 & ~0x02), (List{"plain", "ro", "system", "dir", "posix"}));
    // With an empty set, only items without the directory, hidden or system bits pass. The
    // read-only bit (0x01), the archive bit (0x20) and bits above the low byte, as in 0x81A40020,
    // are not filtered.
    EXPECT_EQ(Found(s.engine, "*", 0), (List{"plain", "ro", "posix"}));

    EXPECT_TRUE(ItemAttributesMatch(0x21, 0));
    // An item with bit 0x08 is refused when the set, here 0x37, lacks that bit.
    EXPECT_FALSE(ItemAttributesMatch(0x08, 0x37));
}

TEST(Selection, MarkItemsByMasksUsesEngineMasksWithoutTheDirectoryRule) {
    TAddingSetup s;
    Enter(s, {{"tmp/x.doc", 0x20}, {"docs/x.doc", 0x20}, {"y.doc", 0x20}, {"docs/z.txt", 0x20}, {"hid.doc", 0x22}});
    s.engine.Options().SetRecurse(false);
    s.engine.SetFileMasks({"*.doc"});
    s.engine.SetExclusionMasks({"tmp\\*"});
    s.engine.Options().SetSearchAttr(0x27 & ~0x02);
    s.engine.MarkItemsByMasks();
    std::vector<bool> marks;
    for (int32_t i = 0; i < s.Items().Count(); ++i) marks.push_back(s.Items().ItemPtr(i).Marked);
    // tmp/x.doc falls to the exclusion mask. docs/x.doc is marked although recurse is off, so no
    // directory rule applies. z.txt misses "*.doc", and hid.doc is hidden while the search
    // attributes lack 0x02.
    EXPECT_EQ(marks, (std::vector<bool>{false, true, true, false, false}));

    // An empty mask list marks nothing and clears the marks left by the previous call.
    s.engine.SetFileMasks({});
    s.engine.MarkItemsByMasks();
    for (int32_t i = 0; i < s.Items().Count(); ++i) EXPECT_FALSE(s.Items().ItemPtr(i).Marked);
}
