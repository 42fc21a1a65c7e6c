#include "format/ItemTimes.h"

#include <algorithm>

#include "platform/DosDateTime.h"

namespace sorvel {

std::optional<std::time_t> ExtendedModificationTime(const TDirItem& Item) {
    for (const TExtraField& field : Item.ExtraFields) {
        if (field.HeaderID != kExtendedTimestampID) continue;
        // A flags byte, then the times it announces; the modification time (bit 0) comes first.
        if (field.Data.size() < 5 || (field.Data[0] & 1) == 0) return std::nullopt;
        const uint32_t raw = uint32_t(field.Data[1]) | uint32_t(field.Data[2]) << 8 | uint32_t(field.Data[3]) << 16 |
                             uint32_t(field.Data[4]) << 24;
        return std::time_t(raw);  // unsigned seconds since 1970: up to 2106, as every reader takes them
    }
    return std::nullopt;
}

bool ItemTimeHolds(bool Native, int64_t t) {
    if (Native) return DosDateHolds(std::time_t(t));
    return t >= 0 && t <= int64_t(UINT32_MAX);
}

uint32_t ExtendedTimestampValue(int64_t t) { return uint32_t(std::clamp<int64_t>(t, 0, UINT32_MAX)); }

std::time_t ItemModificationTime(const TDirItem& Item) {
    if (std::optional<std::time_t> t = ExtendedModificationTime(Item)) return *t;
    return DosToDateTime((uint32_t(Item.LastModDate) << 16) | Item.LastModTime);
}

}  // namespace sorvel
