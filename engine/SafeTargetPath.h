// Stored names made safe before they meet the disk: a name becomes path segments that cannot leave the
// extraction target (the directories below it are walked by platform/DirectoryHandle.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DirectoryHandle.h"

namespace sorvel {

// The most levels a stored name may have (directories and the name itself): deeper ones are refused before
// anything is made for them.
constexpr size_t kMostNameLevels = 256;

// The segments of a stored (or handler-given) name: the platform's separator ("/" on POSIX, where a "\"
// is an ordinary character of a name) separates, empty and "." segments are dropped. Nothing when the name
// would leave the target: a ".." segment, a leading separator (an absolute or network name), a NUL character,
// or more than kMostNameLevels segments. A colon is an ordinary character: there are no drives.
std::optional<std::vector<std::string>> SafeNameSegments(std::string_view name);

// Whether a link's text is an absolute path (and a usable one: no zero byte).
bool IsAbsoluteLinkText(std::string_view Text);

// The first count segments joined with "/".
std::string JoinSegments(const std::vector<std::string>& segments, size_t count);

}  // namespace sorvel
