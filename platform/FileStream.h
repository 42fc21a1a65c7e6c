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

    // A new private file (mode 0600, locked as fm::CreateNew) that has no name yet where the system allows
    // it: nobody sees it half written and a crash leaves nothing behind until Publish gives it the name
    // path. Elsewhere it is created at path at once, as fm::CreateNew does. Throws EStreamError with errno.
    static TFileStream CreateUnnamed(const std::string& path);
    // A stream over the open file fd (taken over), announced as mode (fm::CreateNew: the first writer of a new
    // file, which is not truncated); path names it. Throws EStreamError when the share mode conflicts.
    static TFileStream Adopt(int fd, const std::string& path, uint16_t mode);
    // Gives a file of CreateUnnamed its name. Never replaces or follows what is there (a dangling link
    // included): EStreamError with EEXIST then. Nothing to do for a file that already has its name.
    void Publish();

private:
    struct TOpened {
        int Fd;
        int64_t Size;  // of a regular file, else -1
    };
    static TOpened OpenDescriptor(const std::string& path, uint16_t mode);
    TFileStream(TOpened opened, const std::string& path, uint16_t mode);
    void AcquireShareLocks(uint16_t mode);

    bool m_unnamed = false;
};

}  // namespace sorvel
