#include "platform/PrivateFiles.h"

#include <fcntl.h>
#include <sys/random.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "platform/FileAttributes.h"

namespace sorvel {

namespace {

// The next value of a splitmix64 sequence: a name needs no more than that, and setting up a larger generator
// for every extracted file showed in profiles.
uint64_t NextRandom(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

// getrandom rather than std::random_device, whose set-up probes the processor on every construction
// (a fifth of an extraction's time in a virtual machine, where that probe traps).
uint64_t TempNameSeed() {
    uint64_t state = 0;
    if (::getrandom(&state, sizeof state, 0) != ssize_t(sizeof state)) state = uint64_t(::getpid()) << 32 ^ uint64_t(::time(nullptr));
    return state;
}

// Hidden, and recognisable as ours should a crash leave one behind.
std::string NextTempName(uint64_t& state, const char* suffix) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".DZ";
    uint64_t bits = NextRandom(state);
    for (int i = 0; i < 12; ++i) {
        name += kDigits[bits % 36];
        bits /= 36;
    }
    return name + suffix;
}

int CreatePrivateTempFile(int dirFd, std::string& name, uint64_t seed) {
    int fd = -1;
    UnderFreshTempName(
        name,
        [&](const std::string& candidate) {
            // O_EXCL with O_CREAT never follows a link, and O_NOFOLLOW says so once more. Private until it is
            // complete: nobody else reads the bytes while they are written.
            fd = ::openat(dirFd, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            return fd >= 0;
        },
        seed);
    if (fd >= 0) ::fchmod(fd, 0600);  // the umask may only take bits away
    return fd;
}

int PlaceNewFile(const std::string& temp, const std::string& final, bool replace) {
    if (::chmod(temp.c_str(), 0666 & ~ProcessUmask()) != 0) return errno;
    // rename replaces the name itself: a link standing there is replaced, not written through.
    if (replace) return ::rename(temp.c_str(), final.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // No exclusive rename on this file system: a second name never replaces anything either.
    if (::link(temp.c_str(), final.c_str()) != 0) return errno;
    ::unlink(temp.c_str());
    return 0;
}

}  // namespace sorvel
