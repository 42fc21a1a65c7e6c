/*
 * Decides whether an item is selected by its stored name or by its attributes. Engine mask lists
 * compare the name with each "/" turned into "\\", and need a FileMasks match and no
 * ExclusionMasks match. A FindFirst search mask compares the name with "/" separators, first as a
 * whole and then by its last part.
 */
#include "format/ItemSelection.h"

#include <algorithm>

#include "format/WildcardMatch.h"
#include "platform/FileAttributes.h"

namespace sorvel {

namespace {

// An empty mask in the list is skipped, so a list holding only empty strings matches nothing.
bool AnyMatches(std::string_view name, std::span<const std::string> masks) {
    return std::any_of(masks.begin(), masks.end(),
                       [&](const std::string& m) { return !m.empty() && WildcardMatch(name, m, true); });
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool ItemAttributesMatch(uint32_t Attributes, uint32_t SearchAttr) {
    constexpr uint32_t kRestricted = faHidden | faSysFile | faVolumeID | faDirectory;
    // Only the restricted bits matter: one the item has but SearchAttr lacks rejects it, so a
    // hidden file passes only when SearchAttr has faHidden.
    return (Attributes & kRestricted & ~SearchAttr) == 0;
}

bool ItemExcluded(std::string_view StoredName, std::span<const std::string> ExclusionMasks) {
    if (ExclusionMasks.empty()) return false;
    std::string name(StoredName);
    std::replace(name.begin(), name.end(), '/', '\\');
    return AnyMatches(name, ExclusionMasks);
}

bool ItemMatchesMasks(std::string_view StoredName, const TMaskSelection& Selection) {
    if (Selection.UseEngineMasks) {
        std::string name(StoredName);
        std::replace(name.begin(), name.end(), '/', '\\');
        return AnyMatches(name, Selection.FileMasks) && !AnyMatches(name, Selection.ExclusionMasks);
    }
    if (Selection.SearchMask.empty()) return false;
    // The search mask separates with "/" for both separators a mask may use; a "\\" of a POSIX name meets
    // it the same way, as it does the engine masks above.
    std::string slashed(StoredName);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::string_view name = slashed;
    // A directory "a/b/" becomes "a/b", so that its last part "b" can still match below.
    if (!name.empty() && IsSeparator(name.back())) name.remove_suffix(1);
    if (WildcardMatch(name, Selection.SearchMask, true)) return true;
    const size_t cut = name.find_last_of("/\\");
    return cut != std::string_view::npos && WildcardMatch(name.substr(cut + 1), Selection.SearchMask, true);
}

}  // namespace sorvel
