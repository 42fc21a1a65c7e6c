#include "format/WildcardMatch.h"

#include <string>

namespace sorvel {

namespace {

// Mask characters after decoding; real characters never reach these values (U+DC00 + byte is the
// highest an escaped byte gets, and code points end at U+10FFFF).
constexpr char32_t kStar = 0xFFFFFFFE;
constexpr char32_t kAnyOne = 0xFFFFFFFF;

std::u32string Characters(std::string_view text, bool ignoreCase, TCaseRules rules) {
    std::u32string out = DecodeUtf8(text);
    if (ignoreCase)
        for (char32_t& c : out) c = UpperCase(c, rules);
    return out;
}

}  // namespace

bool WildcardMatch(std::string_view Name, std::string_view Mask, bool IgnoreCase) {
    return WildcardMatch(Name, Mask, IgnoreCase, ProcessCaseRules());
}

bool WildcardMatch(std::string_view Name, std::string_view Mask, bool IgnoreCase, TCaseRules Rules) {
    if (Mask == "*.*") return true;  // also for names without a dot
    const std::u32string name = Characters(Name, IgnoreCase, Rules);
    std::u32string mask = Characters(Mask, IgnoreCase, Rules);
    for (char32_t& c : mask) {
        if (c == U'*') c = kStar;
        else if (c == U'?') c = kAnyOne;
    }
    // A "*" never takes the whole rest of the name unless it ends the mask alone, so a mask ending in two
    // or more "*" needs one character there: it is "?*".
    size_t tail = mask.size();
    while (tail > 0 && mask[tail - 1] == kStar) --tail;
    if (mask.size() - tail >= 2) mask.replace(tail, std::u32string::npos, {kAnyOne, kStar});

    // Classic matching with backtracking to the most recent "*": the same answer as trying every split
    // for every "*", in time bounded by name length times mask length.
    size_t n = 0, m = 0;
    size_t star = std::u32string::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] != kStar && (mask[m] == kAnyOne || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == kStar) {
            star = m++;
            starName = n;
        } else if (star != std::u32string::npos) {
            m = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == kStar) ++m;
    return m == mask.size();
}

}  // namespace sorvel
