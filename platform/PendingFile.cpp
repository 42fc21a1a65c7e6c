#include "platform/PendingFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/DosDateTime.h"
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

// Hidden, and recognisable as ours should a crash leave one behind.
std::string RandomTempName(uint64_t& state) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".DZ";
    uint64_t bits = NextRandom(state);
    for (int i = 0; i < 12; ++i) {
        name += kDigits[bits % 36];
        bits /= 36;
    }
    return name + ".tmp";
}

int CreateTempFile(int dirFd, std::string& name) {
    // getrandom rather than std::random_device, whose set-up probes the processor on every construction
    // (a fifth of an extraction's time in a virtual machine, where that probe traps).
    uint64_t state = 0;
    if (::getrandom(&state, sizeof state, 0) != ssize_t(sizeof state)) state = uint64_t(::getpid()) ^ uint64_t(dirFd) << 32;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = RandomTempName(state);
        // O_EXCL with O_CREAT never follows a link, and O_NOFOLLOW says so once more. Private until it is
        // complete: nobody else reads the plain bytes while they are written.
        int fd = ::openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

int CreateOrThrow(int dirFd, std::string& name, const std::string& displayName) {
    int fd = CreateTempFile(dirFd, name);
    if (fd < 0) {
        int err = errno;
        throw EStreamError("Cannot create file \"" + displayName + "\". " + std::strerror(err), err);
    }
    return fd;
}

}  // namespace

TPendingFile::TPendingFile(const TDirectoryHandle& dir, std::string finalName, std::string displayName)
    : m_dirFd(dir.Fd()),
      m_finalName(std::move(finalName)),
      m_stream(CreateOrThrow(dir.Fd(), m_tempName, displayName), displayName) {
    m_stream.KnowPosition(0);  // a new file: no system call to ask where it is
}

TPendingFile::~TPendingFile() {
    if (!m_placed) {
        try {
            m_stream.Close();
        } catch (const EStreamError&) {
            // the file goes anyway
        }
        ::unlinkat(m_dirFd, m_tempName.c_str(), 0);
    }
}

void TPendingFile::SetMode(std::optional<uint32_t> attributes, mode_t mask) {
    // The file is whole: it gets the mode a file created now would have, then the stored one; both at
    // once, as the first is known without reading it back.
    const mode_t created = 0666 & ~mask;
    if (!attributes || !FileSetAttrFrom(m_stream.Handle(), S_IFREG | created, *attributes, mask))
        ::fchmod(m_stream.Handle(), created);
}

void TPendingFile::Prepare(std::time_t modTime, std::optional<uint32_t> attributes, mode_t mask) {
    FileSetTime(m_stream.Handle(), modTime);
    m_attributes = attributes;
    m_mask = mask;
}

bool TPendingFile::Confirm(bool fileSystemSynced) {
    try {
        m_stream.ConfirmFlushed(fileSystemSynced);
        m_stream.Close();
    } catch (const EStreamError&) {
        return false;
    }
    return true;
}

bool TPendingFile::Place() {
    if (::renameat(m_dirFd, m_tempName.c_str(), m_dirFd, m_finalName.c_str()) != 0) return false;
    m_placed = true;
    return true;
}

bool TPendingFile::Finish(std::time_t modTime, std::optional<uint32_t> attributes, mode_t mask, bool flush) {
    FileSetTime(m_stream.Handle(), modTime);
    SetMode(attributes, mask);
    try {
        if (flush) m_stream.Flush();
        m_stream.Close();
    } catch (const EStreamError&) {
        return false;
    }
    if (::renameat(m_dirFd, m_tempName.c_str(), m_dirFd, m_finalName.c_str()) != 0) return false;
    m_placed = true;
    if (flush) ::fsync(m_dirFd);  // the new name itself reaches the disk too
    return true;
}

}  // namespace sorvel
