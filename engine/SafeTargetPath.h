// Stored names made safe before they meet the disk: a name becomes path segments that cannot leave the
// extraction target (the directories below it are walked by platform/DirectoryHandle.h).
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DirectoryHandle.h"

namespace sorvel {

// The segments of a stored (or handler-given) name: "\" and "/" both separate, empty and "." segments
// are dropped. Nothing when the name would leave the target: a ".." segment, a leading separator (an
// absolute or network name), a drive prefix ("C:", "C:name") or a NUL character.
std::optional<std::vector<std::string>> SafeNameSegments(std::string_view name);

// The first count segments joined with "/".
std::string JoinSegments(const std::vector<std::string>& segments, size_t count);

}  // namespace sorvel
