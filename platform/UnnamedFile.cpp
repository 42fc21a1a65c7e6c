#include "platform/UnnamedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/PrivateFiles.h"
#include "platform/TempFiles.h"

namespace sorvel {

int OpenUnnamedFile(int dirFd) { return ::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); }

bool LinkUnnamedFile(int fd, int dirFd, const char* name) {
    // linkat never replaces the new name and does not follow a link standing there. The descriptor itself
    // first: no path to walk (allowed with the privilege, and since Linux 6.10 for the file's own opener); else
    // through its entry in /proc, which any user may link.
    if (::linkat(fd, "", dirFd, name, AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST || errno == EXDEV) return false;
    const int first = errno;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), dirFd, name, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) errno = first;  // no /proc: the first reason
    return false;
}

int OpenUnnamedTempFile() {
    const std::string dir = SystemTempDir();
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return -1;
    int fd = OpenUnnamedFile(dirFd);
    if (fd < 0) {
        std::string name;
        fd = CreatePrivateTempFile(dirFd, name);
        if (fd >= 0) ::unlinkat(dirFd, name.c_str(), 0);
    }
    const int err = errno;
    ::close(dirFd);
    errno = err;
    return fd;
}

}  // namespace sorvel
