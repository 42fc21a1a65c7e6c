#include "platform/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FaultHook.h"

namespace sorvel {

IFileFaultPlan*& ThreadFileFaultPlan() {
    thread_local IFileFaultPlan* plan = nullptr;
    return plan;
}

void TStream::ReadBuffer(void* buffer, size_t n) {
    if (Read(buffer, n) != n) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, size_t n) {
    if (Write(buffer, n) != n) throw EStreamError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& src, int64_t count) {
    if (count < 0) count = std::max<int64_t>(0, src.Size() - src.Position());
    std::vector<uint8_t> buf(size_t(std::min<int64_t>(count, 1 << 20)) + 1);
    int64_t done = 0;
    while (done < count) {
        size_t chunk = size_t(std::min<int64_t>(count - done, int64_t(buf.size())));
        src.ReadBuffer(buf.data(), chunk);
        WriteBuffer(buf.data(), chunk);
        done += int64_t(chunk);
    }
    return done;
}

// ---- file stream -------------------------------------------------------------------------------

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

}  // namespace

TFileStream::TFileStream(const std::string& path, uint16_t mode) : m_path(path) {
    int flags = O_CLOEXEC;
    if (mode == fm::Create) {
        flags |= O_RDWR | O_CREAT;
        m_canWrite = true;
    } else {
        switch (mode & 3) {
            // Read access as well where the file allows it: the shared lock that announces a writer
            // needs a descriptor open for reading.
            case fm::OpenWrite: flags |= O_RDWR; m_canWrite = true; break;
            case fm::OpenReadWrite: flags |= O_RDWR; m_canWrite = true; break;
            default: flags |= O_RDONLY; break;
        }
    }
    m_fd = ::open(path.c_str(), flags, 0666);
    if (m_fd < 0 && errno == EACCES && mode != fm::Create && (mode & 3) == fm::OpenWrite)
        m_fd = ::open(path.c_str(), (flags & ~O_RDWR) | O_WRONLY, 0666);
    if (m_fd < 0) {
        int err = errno;
        throw EStreamError("Cannot open file \"" + path + "\". " + std::strerror(err), err);
    }
    struct stat st {};
    if (fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        throw EStreamError("Cannot open file \"" + path + "\". Is a directory", EISDIR);
    }
    try {
        AcquireShareLocks(mode);
    } catch (...) {
        ::close(m_fd);
        m_fd = -1;
        throw;
    }
    // Create replaces an existing file, but only once we know nobody else has it open.
    if (mode == fm::Create && ::ftruncate(m_fd, 0) != 0) {
        int err = errno;
        ::close(m_fd);
        m_fd = -1;
        throw EStreamError("Cannot create file \"" + path + "\". " + std::strerror(err), err);
    }
}

void TFileStream::AcquireShareLocks(uint16_t mode) {
    bool wantRead = mode == fm::Create || (mode & 3) != fm::OpenWrite;
    bool wantWrite = mode == fm::Create || (mode & 3) != fm::OpenRead;
    uint16_t share = mode == fm::Create ? fm::ShareExclusive : uint16_t(mode & 0xF0);
    bool denyRead = share == fm::ShareExclusive || share == fm::ShareDenyRead || share == fm::ShareCompat;
    bool denyWrite = share == fm::ShareExclusive || share == fm::ShareDenyWrite || share == fm::ShareCompat;

    bool ok = (!wantRead || NobodyHolds(m_fd, kDenyRead)) && (!wantWrite || NobodyHolds(m_fd, kDenyWrite)) &&
              (!denyRead || NobodyHolds(m_fd, kAccessRead)) && (!denyWrite || NobodyHolds(m_fd, kAccessWrite));
    if (ok) {
        if (wantRead) ok = ok && LockByte(m_fd, kAccessRead, F_RDLCK);
        if (wantWrite) ok = ok && LockByte(m_fd, kAccessWrite, F_RDLCK);
        if (denyRead) ok = ok && LockByte(m_fd, kDenyRead, F_RDLCK);
        if (denyWrite) ok = ok && LockByte(m_fd, kDenyWrite, F_RDLCK);
    }
    if (!ok) throw EStreamError("Cannot open file \"" + m_path + "\". The file is in use by another process", EBUSY);
}

TFileStream::~TFileStream() {
    if (m_fd >= 0) ::close(m_fd);
}

TFileStream::TFileStream(TFileStream&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(other.m_fd), m_canWrite(other.m_canWrite) {
    other.m_fd = -1;
}

size_t TFileStream::Read(void* buffer, size_t n) {
    size_t done = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (done < n) {
        ssize_t r = ::read(m_fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw EStreamError("Read error on \"" + m_path + "\". " + std::strerror(errno), errno);
        }
        if (r == 0) break;
        done += size_t(r);
    }
    return done;
}

size_t TFileStream::Write(const void* buffer, size_t n) {
    if (IFileFaultPlan* plan = ThreadFileFaultPlan()) n = std::min(n, plan->AdmitWrite(n));
    size_t done = 0;
    auto* p = static_cast<const uint8_t*>(buffer);
    while (done < n) {
        ssize_t r = ::write(m_fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            break;  // a full disk shows as a short write, as the caller expects
        }
        done += size_t(r);
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(m_fd, off_t(offset), whence);
    if (r < 0) throw EStreamError("Seek error on \"" + m_path + "\". " + std::strerror(errno), errno);
    return int64_t(r);
}

int64_t TFileStream::Size() {
    struct stat st {};
    if (fstat(m_fd, &st) != 0) throw EStreamError("Cannot read the size of \"" + m_path + "\"", errno);
    return int64_t(st.st_size);
}

void TFileStream::SetSize(int64_t size) {
    if (IFileFaultPlan* plan = ThreadFileFaultPlan(); plan && !plan->Admit(TFileOp::foSetSize))
        throw EStreamError("Cannot change the size of \"" + m_path + "\". " + std::strerror(EIO), EIO);
    if (::ftruncate(m_fd, off_t(size)) != 0)
        throw EStreamError("Cannot change the size of \"" + m_path + "\". " + std::strerror(errno), errno);
    if (Position() > size) Seek(size, TSeekOrigin::soBeginning);
}

void TFileStream::Flush() {
    if (IFileFaultPlan* plan = ThreadFileFaultPlan(); plan && m_canWrite && !plan->Admit(TFileOp::foFlush))
        throw EStreamError("Cannot flush \"" + m_path + "\". " + std::strerror(EIO), EIO);
    if (m_canWrite && ::fsync(m_fd) != 0)
        throw EStreamError("Cannot flush \"" + m_path + "\". " + std::strerror(errno), errno);
}

// ---- memory stream ------------------------------------------------------------------------------

size_t TMemoryStream::Read(void* buffer, size_t n) {
    if (m_pos >= int64_t(m_data.size())) return 0;
    size_t k = std::min(n, m_data.size() - size_t(m_pos));
    std::memcpy(buffer, m_data.data() + m_pos, k);
    m_pos += int64_t(k);
    return k;
}

size_t TMemoryStream::Write(const void* buffer, size_t n) {
    if (n == 0) return 0;
    size_t end = size_t(m_pos) + n;
    if (end > m_data.size()) m_data.resize(end);
    std::memcpy(m_data.data() + m_pos, buffer, n);
    m_pos = int64_t(end);
    return n;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? m_pos : int64_t(m_data.size());
    int64_t p = base + offset;
    if (p < 0) throw EStreamError("Seek before the start of a memory stream");
    m_pos = p;
    return m_pos;
}

void TMemoryStream::SetSize(int64_t size) {
    if (size < 0) throw EStreamError("Negative stream size");
    m_data.resize(size_t(size));
    if (m_pos > size) m_pos = size;
}

}  // namespace sorvel
