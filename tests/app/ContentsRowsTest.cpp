// The rows of the contents list over a scripted engine: what is a row, the keys each column sorts by, the
// stable order, the header clicks and the key cache.
#include "app/list/ContentsRows.h"

#include <gtest/gtest.h>

#include "FakeEngine.h"
#include "FakeWindow.h"
#include "platform/TestDir.h"

namespace sorvel {
namespace {

TArchiveItemInfo Item(std::string name, uint64_t size, uint16_t date = 0x5021, double rate = 0, std::string path = "",
                      uint32_t attributes = 0x20) {
    TArchiveItemInfo i;
    i.FileName = std::move(name);
    i.StoredPath = std::move(path);
    i.UncompressedSize = i.CompressedSize = size;
    i.LastModFileDate = date;
    i.CompressionRate = rate;
    i.ExternalFileAttributes = attributes;
    return i;
}

// Counts the key sets made.
struct TCountingCollation : test::TFakeWindow::TByteCollation {
    int Made = 0;
    std::vector<uint32_t> Ranks(int32_t count, const std::function<std::string(int32_t)>& text) override {
        ++Made;
        return TByteCollation::Ranks(count, text);
    }
};

class ContentsRowsTest : public ::testing::Test {
protected:
    void Open(const std::vector<TArchiveItemInfo>& items) {
        // The stand-in engine leaves a file of the archive's name: in a directory of the test's own.
        const std::string archive = dir / "x.kvx";
        engine.SetFileName(archive);
        engine.OpenArchive(kOpenModeCreate);
        for (const auto& i : items) test::TFakeEngine::Put(disk[archive], i);
        rows.Fill();
    }
    std::string Names() {
        std::string out;
        for (int r = 0; r < rows.RowCount(); ++r) out += (r ? " " : "") + rows.Row(r).Cells[colName];
        return out;
    }
    std::string SortedBy(int column, bool ascending) {
        rows.Sort(TSortState{column, ascending}, collation);
        return Names();
    }

    test::TTestDir dir;
    test::TFakeDisk disk;
    test::TFakeEngine engine{disk};
    TContentsRows rows{engine, [](const TArchiveItemInfo& i) { return MakeListRow(i, TLocaleFormat{}); }};
    TCountingCollation collation;
};

TEST_F(ContentsRowsTest, EveryItemButTheTopLevelCheckEntryIsARowAndFoldersAreCounted) {
    Open({Item(PasswordCheckEntryName, 0), Item("a.txt", 1), Item(PasswordCheckEntryName, 0, 0x5021, 0, "sub/"),
          Item("docs", 0, 0x5021, 0, "", 0x10)});
    EXPECT_EQ(Names(), "a.txt " + std::string(PasswordCheckEntryName) + " docs");
    EXPECT_EQ(rows.ItemIndex(0), 1);
    EXPECT_EQ(rows.ItemIndex(2), 3);
    EXPECT_EQ(rows.Files(), 2);
    EXPECT_EQ(rows.Folders(), 1);
    EXPECT_TRUE(rows.Row(2).IsFolder);
    EXPECT_EQ(rows.Row(3).Cells[colName], "");  // no such row: an empty one
    engine.CloseArchive();
    EXPECT_EQ(rows.Row(0).Cells[colName], "");  // the item went with its archive
    rows.Clear();
    EXPECT_EQ(rows.RowCount(), 0);
}

TEST_F(ContentsRowsTest, NumbersDatesAndRatesSortByValueWhateverTheirText) {
    // A date that is no date (month 0) first; 5,000,000,000 bytes above 32 bits.
    Open({Item("nine", 9, 0x5021, 9.5), Item("big", 5000000000ull, 0x5022, 10), Item("ten", 10, 0x0000, 100),
          Item("later", 2147483648ull, 0x5041, 9.49)});
    EXPECT_EQ(SortedBy(colSize, true), "nine ten later big");
    EXPECT_EQ(SortedBy(colPacked, false), "big later ten nine");
    EXPECT_EQ(SortedBy(colModified, true), "ten nine big later");
    EXPECT_EQ(SortedBy(colRate, true), "later nine big ten");
    EXPECT_EQ(SortedBy(colName, true), "big later nine ten");
}

TEST_F(ContentsRowsTest, EqualKeysKeepTheirOrderInBothDirectionsAndPositionsFollowTheRows) {
    Open({Item("c", 1), Item("a", 2), Item("b", 1), Item("d", 2)});
    EXPECT_EQ(SortedBy(colName, true), "a b c d");
    EXPECT_EQ(SortedBy(colSize, true), "b c a d");
    EXPECT_EQ(SortedBy(colSize, false), "a d b c");
    for (int r = 0; r < rows.RowCount(); ++r) EXPECT_EQ(rows.RowOfPosition(rows.PositionOfRow(r)), r);
    EXPECT_EQ(rows.PositionOfRow(0), 1);  // "a" was the second item
}

TEST_F(ContentsRowsTest, AFirstClickSortsAscendingAndFurtherClicksOnTheColumnTurnTheOrder) {
    TSortState sort;
    sort.HeaderClicked(colName);  // the list starts sorted by name, ascending: a click turns it
    EXPECT_EQ(sort.Column, colName);
    EXPECT_FALSE(sort.Ascending);
    sort.HeaderClicked(colSize);
    EXPECT_EQ(sort.Column, colSize);
    EXPECT_TRUE(sort.Ascending);
    sort.HeaderClicked(colSize);
    EXPECT_FALSE(sort.Ascending);
    sort.HeaderClicked(colSize);
    EXPECT_TRUE(sort.Ascending);
    sort.HeaderClicked(colPath);
    EXPECT_TRUE(sort.Ascending);
}

TEST_F(ContentsRowsTest, KeysAreMadeOncePerColumnAndARefillDropsThem) {
    Open({Item("b.txt", 1, 0x5021, 0, "z/"), Item("a.doc", 2, 0x5021, 0, "y/")});
    SortedBy(colName, true);
    SortedBy(colName, false);
    SortedBy(colSize, true);
    EXPECT_EQ(SortedBy(colName, true), "a.doc b.txt");
    EXPECT_EQ(collation.Made, 1);
    EXPECT_EQ(SortedBy(colType, true), "a.doc b.txt");  // "DOC" before "TXT"
    EXPECT_EQ(SortedBy(colPath, false), "b.txt a.doc");
    EXPECT_EQ(SortedBy(colName, false), "b.txt a.doc");
    EXPECT_EQ(collation.Made, 3);
    rows.Fill();
    SortedBy(colPath, false);
    EXPECT_EQ(collation.Made, 4);
}

}  // namespace
}  // namespace sorvel
