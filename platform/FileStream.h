// A file opened by path with a Delphi-style mode (platform/Stream.h, fm::). Share modes are enforced between
// all openers that use this class (in this and other processes) with open-file-description locks on bytes
// far beyond any data.
#pragma once
#include <cstdint>
#include <string>

#include "platform/HandleStream.h"

namespace sorvel {

class TFileStream final : public THandleStream {
public:
    // Throws EStreamError (with errno) when the file cannot be opened or the share mode conflicts. An
    // unannounced reader (fm::Unannounced, a source file read once) keeps the size the file had when opened.
    TFileStream(const std::string& path, uint16_t mode);
    TFileStream(TFileStream&& other) noexcept = default;

    const std::string& Path() const { return Name(); }

private:
    struct TOpened {
        int Fd;
        int64_t Size;  // of a regular file, else -1
    };
    static TOpened OpenDescriptor(const std::string& path, uint16_t mode);
    TFileStream(TOpened opened, const std::string& path, uint16_t mode);
    void AcquireShareLocks(uint16_t mode);
};

}  // namespace sorvel
