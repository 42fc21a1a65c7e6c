#include "platform/Links.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/PrivateFiles.h"

namespace sorvel {

int PlaceSymbolicLink(int DirFd, const std::string& Name, const std::string& Text, std::time_t ModTime) {
    std::string temp;
    if (!UnderFreshTempName(
            temp, [&](const std::string& candidate) { return ::symlinkat(Text.c_str(), DirFd, candidate.c_str()) == 0; },
            TempNameSeed(), ".lnk"))
        return errno;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = ModTime;
    times[1].tv_nsec = 0;
    ::utimensat(DirFd, temp.c_str(), times, AT_SYMLINK_NOFOLLOW);  // best effort, as for files
    // rename replaces a file or link but never a directory, and never follows the link it replaces.
    if (::renameat(DirFd, temp.c_str(), DirFd, Name.c_str()) != 0) {
        const int err = errno;
        ::unlinkat(DirFd, temp.c_str(), 0);
        return err;
    }
    return 0;
}

}  // namespace sorvel
