// WildcardMatch: the matcher of stored item names. "*" and "?" as in TMask, with these rules of its own:
// the mask "*.*" matches every name, a mask ending in "**" needs at least one character for them, and
// with IgnoreCase letters compare by their upper-case forms under the user's locale (all of Unicode,
// with the Turkish pairs under a Turkish locale).
#pragma once
#include <string_view>

#include "platform/TextCase.h"

namespace sorvel {

// Never throws. The engine always passes IgnoreCase = true; an empty mask matches only an empty name
// (callers treat an empty mask as selecting nothing before they get here).
bool WildcardMatch(std::string_view Name, std::string_view Mask, bool IgnoreCase);
// The same with the case rules given instead of the process's.
bool WildcardMatch(std::string_view Name, std::string_view Mask, bool IgnoreCase, TCaseRules Rules);

}  // namespace sorvel
