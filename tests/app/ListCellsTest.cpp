/*
 * Checks how archive items become text for the file list: the type, modification time, rate and
 * path cells, and the column layout. Dates and times arrive packed in the DOS format. They are
 * rendered through the short date and long time patterns of a TLocaleFormat. FormatDateTime and
 * ParseDateTime must read back what they wrote, and impossible dates give an empty cell.
 */
#include "app/list/ListCells.h"

#include <gtest/gtest.h>

#include "app/list/DateTimeText.h"

namespace sorvel {
namespace {

// Packs a DOS date: years since 1980 in bits 9-15, month in bits 5-8, day in bits 0-4; 2024-03-07
// gives (44<<9)|(3<<5)|7 = 22631.
uint16_t DosDate(int y, int m, int d) { return uint16_t(((y - 1980) << 9) | (m << 5) | d); }
// Packs a DOS time: hour in bits 11-15, minute in bits 5-10, seconds halved in bits 0-4, so odd
// seconds are lost; 14:05:08 gives (14<<11)|(5<<5)|4 = 28836.
uint16_t DosTime(int h, int mi, int s) { return uint16_t((h << 11) | (mi << 5) | (s / 2)); }

TEST(ListCells, Type) {
    // The type is the text after the last dot in upper case; no dot or a trailing dot gives none,
    // and a leading dot still counts.
    EXPECT_EQ(TypeCell("README"), "");
    EXPECT_EQ(TypeCell(".profile"), "PROFILE");
    EXPECT_EQ(TypeCell("a.tar.gz"), "GZ");
    EXPECT_EQ(TypeCell("photo.JpEg"), "JPEG");
    EXPECT_EQ(TypeCell("name."), "");
    EXPECT_EQ(TypeCell("x.\xC3\xA9t"), "\xC3\xA9T");  // only ASCII letters change
}

TEST(ListCells, ModifiedUsesShortDateAndLongTime) {
    TLocaleFormat de;
    de.ShortDateFormat = "dd.MM.yyyy";
    de.LongTimeFormat = "HH:mm:ss";
    // Each field is padded to the width its pattern letters ask for, so "dd" turns 7 into "07".
    EXPECT_EQ(ModifiedCell(DosDate(2024, 3, 7), DosTime(14, 5, 8), de), "07.03.2024 14:05:08");
    EXPECT_EQ(ModifiedCell(DosDate(2024, 3, 7), DosTime(0, 0, 0), de), "07.03.2024");  // midnight: date only
    EXPECT_EQ(ModifiedCell(DosDate(2024, 3, 7), DosTime(0, 0, 2), de), "07.03.2024 00:00:02");

    TLocaleFormat us;
    us.ShortDateFormat = "M/d/yy";
    us.LongTimeFormat = "h:mm:ss AP";
    // In a 12-hour pattern 23:59:58 becomes 11:59:58 PM, and "yy" keeps only the last two digits
    // of the year.
    EXPECT_EQ(ModifiedCell(DosDate(1999, 12, 31), DosTime(23, 59, 58), us), "12/31/99 11:59:58 PM");
    // Hour 0 is written as 12 with AM.
    EXPECT_EQ(ModifiedCell(DosDate(2001, 1, 2), DosTime(0, 30, 0), us), "1/2/01 12:30:00 AM");

    TLocaleFormat named;
    named.ShortDateFormat = "d MMM yyyy";
    named.LongTimeFormat = "HH:mm:ss t";  // the zone is dropped with its blank
    // "MMM" gives the short month name, and 29 February is accepted because 2020 is a leap year.
    EXPECT_EQ(ModifiedCell(DosDate(2020, 2, 29), DosTime(8, 0, 0), named), "29 Feb 2020 08:00:00");
}

// An invalid date or time yields an empty cell instead of a wrong date.
TEST(ListCells, ModifiedIsEmptyForAnImpossibleDate) {
    TLocaleFormat f;
    EXPECT_EQ(ModifiedCell(0, 0, f), "");                                   // month 0, day 0
    EXPECT_EQ(ModifiedCell(DosDate(2023, 2, 29), 0, f), "");                // no 29 February
    EXPECT_EQ(ModifiedCell(DosDate(2023, 4, 30), DosTime(24, 0, 0), f), "");  // hour 24
}

TEST(ListCells, DateTimeTextReadsBackWhatItWrote) {
    TLocaleFormat f;
    // Every pattern is tried with every value, including both ends of the DOS date range, 1980 and
    // 2107, and a leap day.
    const std::string patterns[] = {"dd/MM/yyyy HH:mm:ss", "M/d/yy h:mm:ss AP", "dddd, d. MMMM yyyy hh:mm:ss ap",
                                    "yyyy-MM-dd'T'HH:mm:ss", "d MMM yyyy H:m:s"};
    const TLocalDateTime values[] = {{1980, 1, 1, 0, 0, 0}, {2107, 12, 31, 23, 59, 58}, {2024, 2, 29, 12, 0, 0},
                                     {1999, 7, 4, 1, 2, 4}};
    for (const auto& p : patterns)
        for (const auto& v : values) {
            const std::string text = FormatDateTime(v, p, f);
            const auto back = ParseDateTime(text, p, f);
            ASSERT_TRUE(back) << p << " " << text;
            // A two-digit year loses its century, and the parser puts it back inside a window.
            // 2107 written with "M/d/yy" reads back as 2007, while 1999 stays 1999, so the
            // expectation subtracts 100 only above 2079.
            const TLocalDateTime expect = p.find("/yy ") != std::string::npos && v.Year > 2079
                                              ? TLocalDateTime{v.Year - 100, v.Month, v.Day, v.Hour, v.Minute, v.Second}
                                              : v;
            // The values are compared by OrderKey, not field by field.
            EXPECT_EQ(back->OrderKey(), expect.OrderKey()) << p << " " << text;
        }
    // An impossible day, missing seconds or empty text must not parse.
    EXPECT_FALSE(ParseDateTime("31/02/2020 10:00:00", "dd/MM/yyyy HH:mm:ss", f));
    EXPECT_FALSE(ParseDateTime("01/02/2020 10:00", "dd/MM/yyyy HH:mm:ss", f));
    EXPECT_FALSE(ParseDateTime("", "dd/MM/yyyy", f));
}

TEST(ListCells, Rate) {
    TLocaleFormat dot;
    TLocaleFormat comma;
    comma.DecimalSeparator = ',';
    // The rate always has two decimals and uses the locale's decimal separator.
    EXPECT_EQ(RateCell(0, dot), "0.00");
    EXPECT_EQ(RateCell(100, dot), "100.00");
    EXPECT_EQ(RateCell(12.345, dot).size(), 5u);  // two decimals
    EXPECT_EQ(RateCell(12.3456, dot), "12.35");
    EXPECT_EQ(RateCell(1234.5, comma), "1234,50");  // no thousands separator
    EXPECT_EQ(RateCell(0.004, comma), "0,00");
}

TEST(ListCells, RowFromAnItem) {
    TArchiveItemInfo item;
    item.FileName = "notes.txt";
    item.StoredPath = "home\\user\\docs\\";
    // 5000000000 does not fit in 32 bits, so the cell shows that the size is not narrowed.
    item.UncompressedSize = 5000000000ULL;
    item.CompressedSize = 1234;
    item.CompressionRate = 99.99997532;
    item.LastModFileDate = DosDate(2010, 10, 10);
    item.LastModFileTime = DosTime(10, 10, 10);
    TLocaleFormat f;
    const TListRow row = MakeListRow(item, f);
    EXPECT_EQ(row.Cells[colName], "notes.txt");
    EXPECT_EQ(row.Cells[colType], "TXT");
    EXPECT_EQ(row.Cells[colModified], "10/10/2010 10:10:10");
    EXPECT_EQ(row.Cells[colSize], "5000000000");
    EXPECT_EQ(row.Cells[colPacked], "1234");
    // 99.99997532 rounds up to 100.00.
    EXPECT_EQ(row.Cells[colRate], "100.00");
    // Backslashes in the stored path show as forward slashes, the trailing one included.
    EXPECT_EQ(row.Cells[colPath], "home/user/docs/");

    item.ExternalFileAttributes = 0x10;  // a folder: no rate
    EXPECT_EQ(MakeListRow(item, f).Cells[colRate], "");
}

TEST(ListCells, Columns) {
    const char* headers[] = {"Name", "Type", "Modified", "Size", "Packed", "Rate", "Path"};
    // The path column has width 0; the columns from colSize through colRate (Size, Packed and
    // Rate) are right-aligned.
    const int widths[] = {160, 50, 120, 80, 80, 60, 0};
    for (int i = 0; i < kListColumnCount; ++i) {
        EXPECT_STREQ(ListColumns()[size_t(i)].Header, headers[i]);
        EXPECT_EQ(ListColumns()[size_t(i)].Width, widths[i]);
        EXPECT_EQ(ListColumns()[size_t(i)].RightAligned, i >= colSize && i <= colRate);
    }
}

}  // namespace
}  // namespace sorvel
