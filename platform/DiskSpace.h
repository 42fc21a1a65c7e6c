// Free space of the file system that holds a path (multi-volume writing sizes its volumes by it).
#pragma once
#include <cstdint>
#include <string>

namespace sorvel {

// Bytes available to this user on the file system of path, or -1 when it cannot be examined.
int64_t DiskFree(const std::string& path);

}  // namespace sorvel
