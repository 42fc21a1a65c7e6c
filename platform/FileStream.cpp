#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Paths.h"
#include "platform/UnnamedFile.h"

namespace sorvel {

namespace {

// Lock bytes far past any real data. A holder announces its access with a shared lock on an "access"
// byte and its denial with a shared lock on a "deny" byte; a newcomer tests the opposite byte with an
// exclusive lock, which fails while any holder has the shared one.
constexpr off_t kLockBase = off_t(0x7FFFFFFF00000000LL);
constexpr off_t kAccessRead = kLockBase + 0;
constexpr off_t kAccessWrite = kLockBase + 1;
constexpr off_t kDenyRead = kLockBase + 2;
constexpr off_t kDenyWrite = kLockBase + 3;

bool LockByte(int fd, off_t at, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    // Only a conflicting holder is a refusal; a descriptor or file system that cannot carry the lock
    // (a write-only file, no lock support) opens unguarded, as where there are no locks at all.
    return errno != EAGAIN && errno != EACCES;
}

// True when nobody holds a shared lock on the byte (probe with an exclusive lock, then let go).
bool NobodyHolds(int fd, off_t at) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;  // no lock support: do not block anyone
    return fl.l_type == F_UNLCK;
}

// Lets go of every share byte this descriptor holds.
void UnlockShareBytes(int fd) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockBase;
    fl.l_len = 4;
    fcntl(fd, F_OFD_SETLK, &fl);
}

}  // namespace

// Opens the descriptor the stream is built on; the share locks come after, in the constructor's body, so that
// a refusal closes the descriptor through the base class.
TFileStream::TOpened TFileStream::OpenDescriptor(const std::string& path, uint16_t mode) {
    int flags = O_CLOEXEC;
    mode_t permissions = 0666;
    if (mode == fm::Create) {
        flags |= O_RDWR | O_CREAT;
    } else if (mode == fm::CreateNew) {
        // O_EXCL with O_CREAT never follows a link (a dangling one makes the open fail); private from the start.
        flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        permissions = 0600;
    } else if ((mode & 3) == fm::OpenRead) {
        flags |= O_RDONLY;
    } else {
        // Read access as well where the file allows it: the shared lock that announces a writer needs a
        // descriptor open for reading.
        flags |= O_RDWR;
    }
    const bool creating = mode == fm::Create || mode == fm::CreateNew;
    if (!creating && (mode & fm::NoFollow)) flags |= O_NOFOLLOW | O_NONBLOCK;
    if (!creating && (mode & fm::NoBlock)) flags |= O_NONBLOCK;
    int fd = ::open(path.c_str(), flags, permissions);
    if (fd < 0 && errno == EACCES && !creating && (mode & 3) == fm::OpenWrite)
        fd = ::open(path.c_str(), (flags & ~O_RDWR) | O_WRONLY, permissions);
    if (fd < 0) {
        int err = errno;
        throw EStreamError("Cannot open file \"" + path + "\". " + std::strerror(err), err);
    }
    struct stat st {};
    const bool known = fstat(fd, &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw EStreamError("Cannot open file \"" + path + "\". Is a directory", EISDIR);
    }
    // The umask may only take bits away; a file that must be private gets exactly owner read and write.
    if (mode == fm::CreateNew) ::fchmod(fd, 0600);
    // O_NONBLOCK only kept a FIFO from stalling the open; reads and writes block as usual.
    if (flags & O_NONBLOCK) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {fd, known && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1};
}

namespace {

bool Creates(uint16_t mode) { return mode == fm::Create || mode == fm::CreateNew; }
bool CanWriteIn(uint16_t mode) { return Creates(mode) || (mode & 3) != fm::OpenRead; }

}  // namespace

TFileStream::TFileStream(const std::string& path, uint16_t mode) : TFileStream(OpenDescriptor(path, mode), path, mode) {}

TFileStream::TFileStream(TOpened opened, const std::string& path, uint16_t mode)
    : THandleStream(opened.Fd, path, CanWriteIn(mode)) {
    KnowPosition(0);
    // A source read once from start to end takes the size it had when opened (the look at it after the open).
    if ((mode & fm::Unannounced) && !CanWriteIn(mode) && opened.Size >= 0) KnowSize(opened.Size);
    AcquireShareLocks(mode);
    // Create replaces an existing file, but only once we know nobody else has it open.
    if (mode == fm::Create && ::ftruncate(Handle(), 0) != 0) {
        int err = errno;
        throw EStreamError("Cannot create file \"" + path + "\". " + std::strerror(err), err);
    }
}

TFileStream TFileStream::CreateUnnamed(const std::string& path) {
    const std::string dir = ExtractFilePath(path);
    const int dirFd = dir.empty() ? AT_FDCWD : ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int fd = dirFd == -1 ? -1 : OpenUnnamedFile(dirFd);
    if (dirFd >= 0) {
        const int err = errno;
        ::close(dirFd);
        errno = err;
    }
    if (fd < 0) {
        // File systems without unnamed files: the name exists from the start.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return TFileStream(path, fm::CreateNew);
        const int err = errno;
        throw EStreamError("Cannot open file \"" + path + "\". " + std::strerror(err), err);
    }
    ::fchmod(fd, 0600);  // the umask may only take bits away; exactly owner read and write
    TFileStream stream(TOpened{fd, 0}, path, fm::CreateNew);
    stream.m_unnamed = true;
    return stream;
}

TFileStream TFileStream::Adopt(int fd, const std::string& path, uint16_t mode) {
    struct stat st {};
    const int64_t size = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
    ::lseek(fd, 0, SEEK_SET);  // a second descriptor of a description shares its offset
    return TFileStream(TOpened{fd, size}, path, mode);
}

void TFileStream::Publish() {
    if (!m_unnamed) return;
    if (!LinkUnnamedFile(Handle(), AT_FDCWD, Path().c_str())) {
        const int err = errno;
        throw EStreamError("Cannot create file \"" + Path() + "\". " + std::strerror(err), err);
    }
    m_unnamed = false;
}

void TFileStream::AcquireShareLocks(uint16_t mode) {
    bool wantRead = Creates(mode) || (mode & 3) != fm::OpenWrite;
    bool wantWrite = Creates(mode) || (mode & 3) != fm::OpenRead;
    uint16_t share = Creates(mode) ? fm::ShareExclusive : uint16_t(mode & 0xF0);
    bool denyRead = share == fm::ShareExclusive || share == fm::ShareDenyRead || share == fm::ShareCompat;
    bool denyWrite = share == fm::ShareExclusive || share == fm::ShareDenyWrite || share == fm::ShareCompat;

    // Announce first, then look for conflicting holders. Looking first and announcing after would let two
    // openers that race both see nobody and both get in; this way the later of the two to look always sees
    // the other. When both see each other, both step back and try again after a short pause that differs
    // between processes; a holder that stays makes the open fail.
    const int fd = Handle();
    // An unannounced reader takes no lock of its own but still respects a holder that denies reading.
    const bool announce = !(mode != fm::Create && (mode & fm::Unannounced) && (mode & 3) == fm::OpenRead &&
                            share == fm::ShareDenyNone);
    for (int attempt = 0;; ++attempt) {
        if (!announce) {
            if (NobodyHolds(fd, kDenyRead)) return;
            if (attempt == 3)
                throw EStreamError("Cannot open file \"" + Path() + "\". The file is in use by another process", EBUSY);
            ::usleep(useconds_t(500 + (uint32_t(::getpid()) * 2654435761u + uint32_t(attempt) * 40503u) % 4000));
            continue;
        }
        bool ok = true;
        if (wantRead) ok = ok && LockByte(fd, kAccessRead, F_RDLCK);
        if (wantWrite) ok = ok && LockByte(fd, kAccessWrite, F_RDLCK);
        if (denyRead) ok = ok && LockByte(fd, kDenyRead, F_RDLCK);
        if (denyWrite) ok = ok && LockByte(fd, kDenyWrite, F_RDLCK);
        ok = ok && (!wantRead || NobodyHolds(fd, kDenyRead)) && (!wantWrite || NobodyHolds(fd, kDenyWrite)) &&
             (!denyRead || NobodyHolds(fd, kAccessRead)) && (!denyWrite || NobodyHolds(fd, kAccessWrite));
        if (ok) return;
        UnlockShareBytes(fd);
        if (attempt == 3)
            throw EStreamError("Cannot open file \"" + Path() + "\". The file is in use by another process", EBUSY);
        ::usleep(useconds_t(500 + (uint32_t(::getpid()) * 2654435761u + uint32_t(attempt) * 40503u) % 4000));
    }
}

}  // namespace sorvel
