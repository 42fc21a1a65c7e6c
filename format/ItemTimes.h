// The modification time of an item: the extended timestamp extra field (whole seconds, UTC) where the
// item has one, else its DOS date-time (local time, two-second steps).
#pragma once
#include <cstdint>
#include <ctime>
#include <optional>

#include "format/DirItem.h"

namespace sorvel {

constexpr uint16_t kExtendedTimestampID = 0x5455;

// The modification time of an extended timestamp field among Item's extra fields, if one carries it.
std::optional<std::time_t> ExtendedModificationTime(const TDirItem& Item);
// The time an extracted file or directory gets.
std::time_t ItemModificationTime(const TDirItem& Item);

// Whether an archive of the flavour keeps a last-write time t (seconds since 1970) to the second: a native
// item holds a local DOS date-time (1980 to 2107, two-second steps, kept to the second only in its
// range), a ZIP item the extended timestamp's unsigned seconds (1970 to 2106).
bool ItemTimeHolds(bool Native, int64_t t);
// The extended timestamp's value for t: t itself, or the nearest end of its range.
uint32_t ExtendedTimestampValue(int64_t t);

}  // namespace sorvel
