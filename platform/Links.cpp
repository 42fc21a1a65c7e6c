#include "platform/Links.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace sorvel {

namespace {

std::string TempLinkName() {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    uint64_t seed = 0;
    if (::getrandom(&seed, sizeof seed, 0) != ssize_t(sizeof seed)) seed = uint64_t(::getpid()) * 0x9E3779B97F4A7C15u;
    std::string name = ".DZ";
    for (int i = 0; i < 12; ++i) {
        name += kDigits[seed % 36];
        seed /= 36;
        if (seed == 0) seed = uint64_t(::getpid()) * 0x9E3779B97F4A7C15u + uint64_t(i);
    }
    return name + ".lnk";
}

}  // namespace

int PlaceSymbolicLink(int DirFd, const std::string& Name, const std::string& Text, std::time_t ModTime) {
    std::string temp;
    int attempts = 0;
    for (;;) {
        temp = TempLinkName();
        if (::symlinkat(Text.c_str(), DirFd, temp.c_str()) == 0) break;
        if (errno != EEXIST || ++attempts >= 100) return errno;
    }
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
