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

}  // namespace sorvel
