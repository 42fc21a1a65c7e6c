// A private scratch file per fuzzing process for the targets that must hand a file name to the code.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace sorvel::fuzz {

// Writes the bytes to this process's scratch file with the given extension (in memory-backed /dev/shm
// when there is one) and returns its path.
inline std::string WriteScratch(const void* data, size_t size, const std::string& extension = ".kvx") {
    static const std::string stem = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp ? tmp : "/tmp");
        return dir + "/sorvel-fuzz-" + std::to_string(::getpid());
    }();
    const std::string path = stem + extension;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(static_cast<const char*>(data), std::streamsize(size));
    return path;
}

}  // namespace sorvel::fuzz
