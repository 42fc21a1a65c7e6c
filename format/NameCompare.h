// Case-insensitive comparison of UTF-8 item names, folding the letters of code pages 1252 and 850 and
// the common Latin, Greek and Cyrillic ranges.
#pragma once
#include <string>
#include <string_view>

namespace sorvel {

// Simple case folding of a UTF-8 text; bytes that are not valid UTF-8 are kept as they are.
std::string FoldCase(std::string_view text);
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace sorvel
