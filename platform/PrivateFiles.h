// Fresh hidden temporary names beside user data, and private files created under them: made new (never over
// an existing name, never through a link) with mode 0600.
#pragma once
#include <cerrno>
#include <cstdint>
#include <string>

namespace sorvel {

// A seed for a sequence of temporary names, drawn from the system's random source.
uint64_t TempNameSeed();
// The next name of the sequence state: ".DZ", twelve letters or digits and suffix (".tmp", ".lnk").
std::string NextTempName(uint64_t& state, const char* suffix = ".tmp");

// Gives name fresh temporary names from the sequence of seed until make(name) succeeds or fails for another
// reason than the name being taken; false (errno set, name cleared) when it never succeeded.
template <typename Make>
bool UnderFreshTempName(std::string& name, Make make, uint64_t seed = TempNameSeed(), const char* suffix = ".tmp") {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = NextTempName(seed, suffix);
        if (make(name)) return true;
        if (errno != EEXIST) break;
    }
    const int err = errno;
    name.clear();
    errno = err;
    return false;
}

// A new, empty private file (0600) in the directory dirFd under a fresh temporary name of seed's sequence,
// open for reading and writing; a name that is taken (by a file, a link, anything) is never opened, the next
// one is tried. -1 with errno (name cleared) when none could be made.
int CreatePrivateTempFile(int dirFd, std::string& name, uint64_t seed = TempNameSeed());

// Puts the complete private file temp at final, giving it the mode of a file created now (0666 less the
// umask). With replace, whatever has the name final goes (a link itself, never what it points at); without,
// nothing that has the name is touched. 0, or the errno of the failure (EEXIST: the name is taken).
int PlaceNewFile(const std::string& temp, const std::string& final, bool replace);

}  // namespace sorvel
