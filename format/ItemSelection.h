// The item selection rule: whether a stored item name is selected by the engine's FileMasks and
// ExclusionMasks or by the search mask of FindFirst.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sorvel {

// What a search selects by (the mask part of the search state).
struct TMaskSelection {
    bool UseEngineMasks = false;                 // FileMasks/ExclusionMasks instead of SearchMask
    std::string_view SearchMask;                 // FindFirst's mask: no drive, "/" as separator
    std::span<const std::string> FileMasks;      // the engine's lists, used with UseEngineMasks
    std::span<const std::string> ExclusionMasks;
};

// StoredName: the item's name as stored ("/" separators, directories end in "/"). With engine masks the
// name, with backslashes for "/", must match a mask of FileMasks and none of ExclusionMasks; with a
// search mask the whole name (less a trailing separator) or else its last part must match. Empty masks
// select nothing. Never throws.
bool ItemMatchesMasks(std::string_view StoredName, const TMaskSelection& Selection);
// Whether the name, with backslashes for "/", matches a mask of ExclusionMasks (the rule above).
bool ItemExcluded(std::string_view StoredName, std::span<const std::string> ExclusionMasks);
// Whether an item of Attributes passes FindFirst's SearchAttr: hidden, system, volume and directory items
// only when SearchAttr names their attribute.
bool ItemAttributesMatch(uint32_t Attributes, uint32_t SearchAttr);

}  // namespace sorvel
