/*
 * Multiplies the user-available block count by the fragment size from statvfs, or returns -1.
 */
#include "platform/DiskSpace.h"

#include <sys/statvfs.h>

namespace sorvel {

int64_t DiskFree(const std::string& path) {
    struct statvfs vfs {};
    if (::statvfs(path.c_str(), &vfs) != 0) return -1;
    return int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
}

}  // namespace sorvel
