/*
 * Checks CompareRows, which orders two list rows by one column under a TSortState, reading numbers
 * and dates by value with the locale's formats, and the TSortState that header clicks change.
 */
#include "app/list/CompareRows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sorvel {
namespace {

// Builds a row whose packed size equals its size and whose type is empty.
TListRow Row(std::string name, std::string modified, std::string size, std::string rate, std::string path = "") {
    TListRow r;
    r.Cells[colName] = name;
    r.Cells[colType] = "";
    r.Cells[colModified] = modified;
    r.Cells[colSize] = size;
    r.Cells[colPacked] = size;
    r.Cells[colRate] = rate;
    r.Cells[colPath] = path;
    return r;
}

class CompareRowsTest : public ::testing::Test {
protected:
    int Compare(const TListRow& a, const TListRow& b, int column, bool ascending = true) {
        return CompareRows(a, b, TSortState{column, ascending}, locale);
    }
    TLocaleFormat locale;
};

TEST_F(CompareRowsTest, NamesByCharacterCodes) {
    // B is 0x42 and a is 0x61, so upper case sorts first.
    EXPECT_EQ(Compare(Row("B.txt", "", "", ""), Row("a.txt", "", "", ""), colName), -1);
    EXPECT_EQ(Compare(Row("ab", "", "", ""), Row("abc", "", "", ""), colName), -1);  // a prefix first
    EXPECT_EQ(Compare(Row("\xC3\xA9", "", "", ""), Row("z", "", "", ""), colName), 1);  // bytes are unsigned
    EXPECT_EQ(Compare(Row("x", "", "", "", "b/"), Row("x", "", "", "", "a/"), colPath), 1);
}

TEST_F(CompareRowsTest, NumbersAndDatesByValue) {
    EXPECT_EQ(Compare(Row("", "", "9", ""), Row("", "", "10", ""), colSize), -1);
    // Both values are too big for a 32-bit signed int.
    EXPECT_EQ(Compare(Row("", "", "5000000000", ""), Row("", "", "2147483648", ""), colPacked), 1);
    EXPECT_EQ(Compare(Row("", "", "", "9.50"), Row("", "", "", "10.00"), colRate), -1);
    locale.DecimalSeparator = ',';
    // Once the locale says so, the comma is read as the decimal separator, so 9,50 is below 10,00.
    EXPECT_EQ(Compare(Row("", "", "", "9,50"), Row("", "", "", "10,00"), colRate), -1);
    locale.ShortDateFormat = "dd/MM/yyyy";
    // With day first, 02/01/2020 is 2 January and comes before 1 February.
    EXPECT_EQ(Compare(Row("", "02/01/2020", "", ""), Row("", "01/02/2020", "", ""), colModified), -1);
    // A date without a time counts as midnight, two seconds before the other.
    EXPECT_EQ(Compare(Row("", "01/02/2020", "", ""), Row("", "01/02/2020 00:00:02", "", ""), colModified), -1);
    EXPECT_EQ(Compare(Row("", "", "", ""), Row("", "01/01/1980", "", ""), colModified), -1);  // no date first
}

TEST_F(CompareRowsTest, EqualKeysAreEqualInEveryColumnAndDescendingNegates) {
    const TListRow a = Row("n", "01/01/2000 10:00:00", "7", "1.00", "p/");
    const TListRow b = a;
    for (int c = 0; c < kListColumnCount; ++c) {
        EXPECT_EQ(Compare(a, b, c), 0) << c;
        EXPECT_EQ(Compare(a, b, c, false), 0) << c;
    }
    // Descending turns 1 before 2 into 1.
    EXPECT_EQ(Compare(Row("", "", "1", ""), Row("", "", "2", ""), colSize, false), 1);
}

TEST_F(CompareRowsTest, HeaderClicksToggleOnEveryClick) {
    std::vector<TListRow> rows{Row("b", "", "30", ""), Row("a", "", "10", ""), Row("c", "", "20", "")};
    TSortState sort;
    auto sorted = [&]() {
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const TListRow& x, const TListRow& y) { return CompareRows(x, y, sort, locale) < 0; });
        std::string names;
        for (const auto& r : rows) names += r.Cells[colName];
        return names;
    };
    // The default state sorts by name ascending.
    EXPECT_EQ(sorted(), "abc");
    sort.HeaderClicked(colSize);  // the first click sorts descending: largest first
    // Sizes 30, 20, 10 are rows b, c, a.
    EXPECT_EQ(sorted(), "bca");
    sort.HeaderClicked(colSize);
    // The second click turns to ascending: 10, 20, 30.
    EXPECT_EQ(sorted(), "acb");
    sort.HeaderClicked(colName);  // and the next click, on another column, descending again
    EXPECT_EQ(sorted(), "cba");
}

}  // namespace
}  // namespace sorvel
