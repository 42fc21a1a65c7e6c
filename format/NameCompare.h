// Case-insensitive comparison of UTF-8 item names: the same folding as WildcardMatch (the simple
// upper-case mapping of Unicode, with the Turkish pairs under a Turkish locale).
#pragma once
#include <string>
#include <string_view>

namespace sorvel {

// The folded form of a UTF-8 text under the process's case rules; two names that are equal ignoring case
// fold to the same text. Bytes that are not valid UTF-8 are kept as they are.
std::string FoldCase(std::string_view text);
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace sorvel
