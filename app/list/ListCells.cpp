// Cells are plain texts, made when the list shows a row; sorting takes its keys from the items.
#include "app/list/ListCells.h"

#include <charconv>
#include <cmath>

#include "app/list/DateTimeText.h"

namespace sorvel {

// The folder bit of an item's attributes.
constexpr uint32_t kListFolderAttribute = 0x10;

// The order follows TListColumn, so a column's enum value indexes its entry. The array is made
// once, on the first call.
const std::array<TListColumnInfo, kListColumnCount>& ListColumns() {
    static const std::array<TListColumnInfo, kListColumnCount> columns{{{"Name", 160, false},
                                                                        {"Type", 50, false},
                                                                        {"Modified", 120, false},
                                                                        {"Size", 80, true},
                                                                        {"Packed", 80, true},
                                                                        {"Rate", 60, true},
                                                                        {"Path", 0, false}}};
    return columns;
}

std::string TypeCell(const std::string& fileName) {
    // Only the last dot counts: "backup.tar.gz" gives "GZ", ".profile" gives "PROFILE" and
    // "notes." gives "".
    const auto dot = fileName.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = fileName.substr(dot + 1);
    for (auto& c : ext)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return ext;
}

std::string ModifiedCell(uint16_t date, uint16_t time, const TLocaleFormat& locale) {
    const auto dt = DosToLocalDateTime(date, time);
    if (!dt) return {};
    std::string text = FormatDateTime(*dt, locale.ShortDateFormat, locale);
    // At exactly 00:00:00 the time is left out, so a date-only DOS stamp shows as the date alone.
    if (dt->Hour != 0 || dt->Minute != 0 || dt->Second != 0) {
        text += ' ';
        text += FormatDateTime(*dt, locale.LongTimeFormat, locale);
    }
    return text;
}

std::string RateCell(double rate, const TLocaleFormat& locale) {
    // The engine never reports a negative rate; clamping also keeps "-0.00" out of the list.
    if (!std::isfinite(rate) || rate < 0) rate = 0;
    char buf[64];
    // Fixed notation with two decimals: 0.5 gives "0.50", or "0,50" when the locale's separator is
    // ','.
    const auto res = std::to_chars(buf, buf + sizeof buf, rate, std::chars_format::fixed, 2);
    for (char* p = buf; p != res.ptr; ++p)
        if (*p == '.') *p = locale.DecimalSeparator;
    return std::string(buf, size_t(res.ptr - buf));
}

std::string PathCell(const std::string& storedPath) {
    std::string path = storedPath;
    for (auto& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool IsFolderItem(const TArchiveItemInfo& item) { return (item.ExternalFileAttributes & kListFolderAttribute) != 0; }

TListRow MakeListRow(const TArchiveItemInfo& item, const TLocaleFormat& locale) {
    TListRow row;
    row.Cells[colName] = item.FileName;
    row.Cells[colType] = TypeCell(item.FileName);
    row.Cells[colModified] = ModifiedCell(item.LastModFileDate, item.LastModFileTime, locale);
    // Sizes are plain decimal numbers without grouping.
    row.Cells[colSize] = std::to_string(item.UncompressedSize);
    row.Cells[colPacked] = std::to_string(item.CompressedSize);
    row.Cells[colRate] = RateCell(item.CompressionRate, locale);
    row.Cells[colPath] = PathCell(item.StoredPath);
    // IsFolder comes from the attribute bit alone; IconIndex stays -1 here.
    row.IsFolder = IsFolderItem(item);
    row.Encrypted = item.Encrypted;
    return row;
}

}  // namespace sorvel
