// A private scratch file per fuzzing process for the targets that must hand the engine a file name.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace sorvel::fuzz {

// Writes the bytes to this process's scratch archive (in memory-backed /dev/shm when there is one) and
// returns its path.
inline const std::string& WriteScratch(const void* data, size_t size) {
    static const std::string path = [] {
        const char* dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        return std::string(dir) + "/sorvel-fuzz-" + std::to_string(::getpid()) + ".kvx";
    }();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(static_cast<const char*>(data), std::streamsize(size));
    return path;
}

}  // namespace sorvel::fuzz
