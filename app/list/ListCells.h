// The seven cells of a contents-list row, made from an item as the engine reports it.
#pragma once
#include <array>
#include <string>

#include "app/ArchiveEngine.h"
#include "app/list/LocaleFormat.h"

namespace sorvel {

enum TListColumn { colName, colType, colModified, colSize, colPacked, colRate, colPath, kListColumnCount };

struct TListRow {
    std::array<std::string, kListColumnCount> Cells;
    int IconIndex = -1;
    bool IsFolder = false;   // a folder item of the archive
    bool Encrypted = false;  // its data are encrypted
};

// The headers, initial widths (the Path width is 0: it fills the rest) and right alignment of the columns.
struct TListColumnInfo {
    const char* Header;
    int Width;
    bool RightAligned;
};
const std::array<TListColumnInfo, kListColumnCount>& ListColumns();

// Text after the last ".", ASCII letters upper-cased; "" without a ".".
std::string TypeCell(const std::string& fileName);
// Short date, a blank and long time; the date alone at exactly midnight; "" for a date or time out of range.
std::string ModifiedCell(uint16_t date, uint16_t time, const TLocaleFormat& locale);
// "#0.00" with the locale's decimal separator.
std::string RateCell(double rate, const TLocaleFormat& locale);
// The stored path with "/" as separator.
std::string PathCell(const std::string& storedPath);
// Whether the item is a folder of the archive.
bool IsFolderItem(const TArchiveItemInfo& item);
TListRow MakeListRow(const TArchiveItemInfo& item, const TLocaleFormat& locale);

}  // namespace sorvel
