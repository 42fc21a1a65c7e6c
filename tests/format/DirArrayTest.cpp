/*
 * Tests TDZVDirArray, the array of directory entries: how its capacity grows, the EDZVException
 * codes of index faults, how deletion shifts later items, deep copies of extra-field data,
 * case-insensitive name lookup across scripts, and a randomized run in which FindByName and
 * FindByExactName must agree with a linear walk after every kind of change.
 */
#include <gtest/gtest.h>

#include <functional>

#include "format/DirArray.h"
#include "format/Errors.h"
#include "format/NameCompare.h"

using namespace sorvel;

namespace {

// A nonzero extraByte adds one extra field with the tag 0x7777 and the two bytes extraByte and
// extraByte+1, so each item's data can be told apart; 0 adds none.
TDirItem Named(const std::string& name, uint8_t extraByte = 0) {
    TDirItem item;
    item.FileName = name;
    if (extraByte) item.ExtraFields.push_back({0x7777, 2, {extraByte, uint8_t(extraByte + 1)}});
    return item;
}

}  // namespace

TEST(DirArray, CapacityGrowsByADoublingStepCappedAt10000) {
    TDZVDirArray a;
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.GrowthStep(), 500);
    std::vector<int32_t> capacities;
    for (int32_t n = 1; n <= 60000; ++n) {
        int32_t before = a.Capacity();
        a.SetCount(n);
        if (a.Capacity() != before) capacities.push_back(a.Capacity());
    }
    // On each growth the step is doubled before it is added: 0+1000, then +2000, +4000 and +8000,
    // after which the 10000 cap gives steps of 10000 from 15000 onwards.
    EXPECT_EQ(capacities, (std::vector<int32_t>{1000, 3000, 7000, 15000, 25000, 35000, 45000, 55000, 65000}));

    TDZVDirArray b;
    b.SetCount(1000);
    b.SetCount(1001);
    EXPECT_EQ(b.Capacity(), 3000);
    // The doubled step would give 3000+4000=7000, which is below 50000, so the capacity becomes
    // exactly 50000 while the step still becomes 4000.
    b.SetCount(50000);  // beyond capacity + step: the capacity is N
    EXPECT_EQ(b.Capacity(), 50000);
    b.SetCount(0);
    EXPECT_EQ(b.Capacity(), 0);
    EXPECT_EQ(b.GrowthStep(), 4000);  // kept across the release
}

TEST(DirArray, IndexFaultsRaiseTheirNativeErrors) {
    TDZVDirArray a;
    a.SetCount(2);
    TDirItem item;
    struct Case {
        std::function<void()> call;
        int native;
    };
    // Each out-of-range call is expected to throw error code 1 with its own native code from 1 to
    // 4; a call that does not throw is reported through ADD_FAILURE.
    const Case cases[] = {
        {[&] { a.SetItem(2, item); }, 1},
        {[&] { a.GetItem(-1, item); }, 2},
        {[&] { a.ItemPtr(2); }, 3},
        {[&] { a.Delete(5); }, 4},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no exception for native error " << c.native;
        } catch (const EDZVException& e) {
            EXPECT_EQ(e.NativeError(), c.native);
            EXPECT_EQ(e.ErrorCode(), 1);
        }
    }
    try {
        a.SetItem(9, item);
    } catch (const EDZVException& e) {
        // The message joins the text and a five-digit, zero-padded native code.
        EXPECT_STREQ(e.what(), "Index out of bounds - Native error: 00001");
    }
}

TEST(DirArray, DeleteMovesLaterItemsDownWithTheirExtraFields) {
    TDZVDirArray a;
    a.Add(Named("a", 10));
    a.Add(Named("b", 20));
    a.Add(Named("c", 30));
    // Deleting index 0 shifts b and c down, and each keeps its own extra-field bytes.
    a.Delete(0);
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a.ItemPtr(0).FileName, "b");
    EXPECT_EQ(a.ItemPtr(0).ExtraFields.at(0).Data, (std::vector<uint8_t>{20, 21}));
    EXPECT_EQ(a.ItemPtr(1).FileName, "c");
    EXPECT_EQ(a.ItemPtr(1).ExtraFields.at(0).Data, (std::vector<uint8_t>{30, 31}));
    // Growing again brings back an empty entry, not the deleted one.
    a.SetCount(3);
    EXPECT_TRUE(a.ItemPtr(2).FileName.empty());
    EXPECT_TRUE(a.ItemPtr(2).ExtraFields.empty());
}

TEST(DirArray, SetItemAndAssignGiveEachCopyItsOwnExtraFieldData) {
    TDZVDirArray a;
    a.SetCount(1);
    TDirItem source = Named("x", 1);
    // SetItem, Assign and GetItem each copy the extra-field bytes, so a change on either side
    // stays on that side.
    a.SetItem(0, source);
    source.ExtraFields[0].Data[0] = 99;
    EXPECT_EQ(a.ItemPtr(0).ExtraFields[0].Data[0], 1);

    TDZVDirArray b;
    b.Assign(a);
    b.ItemPtr(0).ExtraFields[0].Data[0] = 55;
    EXPECT_EQ(a.ItemPtr(0).ExtraFields[0].Data[0], 1);

    TDirItem out;
    a.GetItem(0, out);
    out.ExtraFields[0].Data[0] = 77;
    EXPECT_EQ(a.ItemPtr(0).ExtraFields[0].Data[0], 1);
}

TEST(DirArray, FindByNameIgnoresCaseAndMarksClear) {
    TDZVDirArray a;
    a.Add(Named("other.txt"));
    a.Add(Named("Dir/File.TXT"));
    a.Add(Named("dir/file.txt"));
    a.Add(Named("\xC3\x84rger/\xC3\x89T\xC3\x89.doc"));  // Ärger/ÉTÉ.doc
    int32_t index = -1;
    ASSERT_TRUE(a.FindByName("dir/file.txt", index));
    // Two names match without regard to case; the lower index is returned.
    EXPECT_EQ(index, 1);  // the first match from index 0 up
    // Non-ASCII UTF-8 letters are folded as well: ä matches Ä and é matches É.
    ASSERT_TRUE(a.FindByName("\xC3\xA4rger/\xC3\xA9t\xC3\xA9.DOC", index));
    EXPECT_EQ(index, 3);
    // A prefix of a name does not match.
    EXPECT_FALSE(a.FindByName("dir/file.tx", index));

    a.ItemPtr(0).Marked = a.ItemPtr(3).Marked = true;
    a.ClearMarks();
    for (int32_t i = 0; i < a.Count(); ++i) EXPECT_FALSE(a.ItemPtr(i).Marked);
}

TEST(DirArray, FindByNameFoldsLikeWildcardMatch) {
    TDZVDirArray a;
    a.Add(Named("\xCE\xA3\xCE\xB9\xCE\xB3\xCE\xBC\xCE\xB1.txt"));  // Σιγμα.txt
    a.Add(Named("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"));  // Привет
    int32_t index = -1;
    // Greek and Cyrillic capitals fold to their small letters in the same way.
    ASSERT_TRUE(a.FindByName("\xCF\x83\xCE\x99\xCE\x93\xCE\x9C\xCE\x91.TXT", index));  // σΙΓΜΑ.TXT
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(a.FindByName("\xD0\xBF\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2", index));  // пРИВЕТ
    EXPECT_EQ(index, 1);
}

TEST(DirArray, NameIndexFollowsEveryKindOfChange) {
    // Random changes through every path that can move or rename items; after each one FindByName and
    // FindByExactName must give what a walk from index 0 gives.
    TDZVDirArray a;
    // The pool holds names that differ only in case, both ASCII and UTF-8, plus an empty name, so
    // that case-insensitive and exact lookups give different answers.
    std::vector<std::string> pool = {"a", "A", "b", "dir/x", "DIR/X", "c", "", "\xC3\xA4", "\xC3\x84"};
    uint32_t seed = 12345;
    // A fixed-seed linear congruential generator using its upper bits, so every run makes the same
    // 3000 changes.
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto expected = [&](const std::string& name) {
        for (int32_t i = 0; i < a.Count(); ++i)
            if (SameTextIgnoringCase(a.ItemPtr(i).FileName, name)) return i;
        return int32_t(-1);
    };
    for (int step = 0; step < 3000; ++step) {
        const std::string& name = pool[next(uint32_t(pool.size()))];
        // Adding has two cases out of seven, so the array tends to grow while the other cases
        // shrink or change it.
        switch (next(7)) {
            case 0: case 1: a.Add(Named(name)); break;
            case 2: if (a.Count()) a.Delete(int32_t(next(uint32_t(a.Count())))); break;
            // The name is changed in place through the reference returned by ItemPtr, with no call
            // to the array.
            case 3: if (a.Count()) a.ItemPtr(int32_t(next(uint32_t(a.Count())))).FileName = name; break;
            case 4: if (a.Count()) a.SetItem(int32_t(next(uint32_t(a.Count()))), Named(name)); break;
            // The new count is anywhere from 0 to Count()+2, so the array may shrink or gain
            // empty-named entries.
            case 5: a.SetCount(int32_t(next(uint32_t(a.Count() + 3)))); break;
            case 6: {
                TDZVDirArray other;
                for (int k = 0, n = int(next(4)); k < n; ++k) other.Add(Named(pool[next(uint32_t(pool.size()))]));
                if (next(2)) {
                    a.Assign(other);
                } else {
                    other.Assign(a);
                    a.Assign(other);
                }
                break;
            }
        }
        // Every pool name is probed after each change: FindByName against SameTextIgnoringCase,
        // and FindByExactName against a byte-for-byte comparison, both expecting the first match
        // from index 0.
        for (const std::string& probe : pool) {
            int32_t index = -1;
            const int32_t want = expected(probe);
            ASSERT_EQ(a.FindByName(probe, index), want >= 0) << step << " " << probe;
            if (want >= 0) {
                ASSERT_EQ(index, want) << step << " " << probe;
            }
            int32_t exact = 0;
            while (exact < a.Count() && a.ItemPtr(exact).FileName != probe) ++exact;
            index = -1;
            ASSERT_EQ(a.FindByExactName(probe, index), exact < a.Count()) << step << " " << probe;
            if (exact < a.Count()) {
                ASSERT_EQ(index, exact) << step << " " << probe;
            }
        }
    }
}
