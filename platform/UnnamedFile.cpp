#include "platform/UnnamedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace sorvel {

int OpenUnnamedFile(int dirFd) {
    const int fd = ::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    ::fchmod(fd, 0600);  // the umask may only take bits away; exactly owner read and write
    return fd;
}

bool LinkUnnamedFile(int fd, int dirFd, const char* name) {
    // Through the descriptor's entry in /proc, which any user may link; linkat never replaces the new name and
    // does not follow a link standing there.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), dirFd, name, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return false;
    return ::linkat(fd, "", dirFd, name, AT_EMPTY_PATH) == 0;  // no /proc: needs the privilege
}

}  // namespace sorvel
