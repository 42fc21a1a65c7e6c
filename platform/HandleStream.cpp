#include "platform/HandleStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <cstring>

#include "platform/FaultHook.h"

namespace sorvel {

THandleStream::THandleStream(int fd, std::string name, bool canWrite)
    : m_fd(fd), m_name(std::move(name)), m_canWrite(canWrite) {}

THandleStream::~THandleStream() {
    if (m_fd >= 0) ::close(m_fd);
}

THandleStream::THandleStream(THandleStream&& other) noexcept
    : m_fd(other.m_fd),
      m_name(std::move(other.m_name)),
      m_canWrite(other.m_canWrite),
      m_writeError(other.m_writeError),
      m_position(other.m_position),
      m_snapshotSize(other.m_snapshotSize),
      m_writeBehind(other.m_writeBehind),
      m_notSent(other.m_notSent),
      m_sparseReads(other.m_sparseReads),
      m_holeFrom(other.m_holeFrom),
      m_dataFrom(other.m_dataFrom),
      m_dataEnd(other.m_dataEnd),
      m_sparseWrites(other.m_sparseWrites),
      m_extent(other.m_extent) {
    other.m_fd = -1;
}

namespace {

constexpr size_t kHoleBlock = 4096;

bool AllZero(const uint8_t* p, size_t n) { return n == 0 || (p[0] == 0 && std::memcmp(p, p + 1, n - 1) == 0); }

}  // namespace

size_t THandleStream::Read(void* buffer, size_t n) {
    return m_sparseReads ? ReadSparse(buffer, n) : ReadPlain(buffer, n);
}

bool THandleStream::FindData(int64_t at) {
    const off_t data = ::lseek(m_fd, off_t(at), SEEK_DATA);
    if (data < 0 && errno != ENXIO) {
        m_sparseReads = false;
    } else if (data < 0) {
        // Only a hole from here to the end of the file as it is now (which a size taken at the open may
        // exceed: the file shrank), or at is at the end.
        struct stat st {};
        if (::fstat(m_fd, &st) != 0) throw EStreamError("Cannot read the size of \"" + m_name + "\"", errno);
        m_holeFrom = at;
        m_dataFrom = m_dataEnd = std::max(int64_t(st.st_size), at);
    } else {
        const off_t hole = ::lseek(m_fd, data, SEEK_HOLE);
        m_holeFrom = at;
        m_dataFrom = int64_t(data);
        m_dataEnd = hole < 0 ? INT64_MAX : int64_t(hole);
    }
    // Both questions move the descriptor's offset: it goes back to the stream's position.
    if (::lseek(m_fd, off_t(at), SEEK_SET) < 0) {
        m_position = -1;
        throw EStreamError("Seek error on \"" + m_name + "\". " + std::strerror(errno), errno);
    }
    return m_sparseReads;
}

size_t THandleStream::ReadSparse(void* buffer, size_t n) {
    auto* p = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < n) {
        const int64_t at = Position();
        if ((at < m_holeFrom || at >= m_dataEnd) && !FindData(at)) return done + ReadPlain(p + done, n - done);
        if (at >= m_dataEnd) break;  // the end of the file
        if (at < m_dataFrom) {
            const size_t k = size_t(std::min<int64_t>(int64_t(n - done), m_dataFrom - at));
            std::memset(p + done, 0, k);
            done += k;
            Seek(at + int64_t(k), TSeekOrigin::soBeginning);
            continue;
        }
        const size_t k = size_t(std::min<int64_t>(int64_t(n - done), m_dataEnd - at));
        const size_t got = ReadPlain(p + done, k);
        done += got;
        if (got < k) break;
    }
    return done;
}

size_t THandleStream::ReadPlain(void* buffer, size_t n) {
    size_t done = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (done < n) {
        ssize_t r = ::read(m_fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            if (m_position >= 0) m_position += int64_t(done);
            throw EStreamError("Read error on \"" + m_name + "\". " + std::strerror(errno), errno);
        }
        if (r == 0) break;
        done += size_t(r);
    }
    if (m_position >= 0) m_position += int64_t(done);
    return done;
}

size_t THandleStream::ReadAt(void* buffer, size_t n, uint64_t offset) const {
    size_t done = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (done < n) {
        const ssize_t r = ::pread(m_fd, p + done, n - done, off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw EStreamError("Read error on \"" + m_name + "\". " + std::strerror(errno), errno);
        }
        if (r == 0) break;
        done += size_t(r);
    }
    return done;
}

std::unique_ptr<THandleStream> THandleStream::DuplicateReader() const {
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    return std::make_unique<THandleStream>(fd, m_name, false);
}

size_t THandleStream::Write(const void* buffer, size_t n) {
    return m_sparseWrites ? WriteSparse(buffer, n) : WritePlain(buffer, n);
}

void THandleStream::WriteZerosAsHoles() {
    m_sparseWrites = true;
    m_extent = Size();
}

size_t THandleStream::WriteSparse(const void* buffer, size_t n) {
    m_writeError = 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    size_t done = 0;     // written or passed over
    size_t pending = 0;  // bytes from done on that are to be written
    int64_t at = Position();
    auto writePending = [&] {
        const size_t wrote = pending == 0 ? 0 : WritePlain(p + done, pending);
        if (wrote > 0) m_extent = std::max(m_extent, at + int64_t(done + wrote));
        const bool whole = wrote == pending;
        done += wrote;
        pending = 0;
        return whole;
    };
    while (done + pending < n) {
        // Up to the next block boundary of the file, so that blocks are judged whole where the write
        // covers them. Zeros of a block that the write covers only in part are passed over as well: what a
        // new file has not been given reads as zeros, and a block of zeros split between two writes so
        // becomes a hole too.
        const int64_t here = at + int64_t(done + pending);
        const size_t k = std::min(n - done - pending, kHoleBlock - size_t(here % int64_t(kHoleBlock)));
        if (!AllZero(p + done + pending, k)) {
            pending += k;
            continue;
        }
        if (!writePending()) return done;
        size_t run = k;
        while (n - done - run >= kHoleBlock && AllZero(p + done + run, kHoleBlock)) run += kHoleBlock;
        Seek(at + int64_t(done + run), TSeekOrigin::soBeginning);
        done += run;
    }
    if (!writePending()) return done;
    // Zeros at the end: the file gets its size without them being written.
    if (const int64_t end = at + int64_t(done); end > m_extent) {
        if (::ftruncate(m_fd, off_t(end)) != 0) {
            m_writeError = errno;
            Seek(m_extent, TSeekOrigin::soBeginning);
            return size_t(std::max<int64_t>(m_extent - at, 0));
        }
        m_extent = end;
    }
    return done;
}

size_t THandleStream::WritePlain(const void* buffer, size_t n) {
    const size_t asked = n;
    m_writeError = 0;
    if (IFileFaultPlan* plan = ThreadFileFaultPlan()) n = std::min(n, plan->AdmitWrite(n));
    size_t done = 0;
    auto* p = static_cast<const uint8_t*>(buffer);
    while (done < n) {
        ssize_t r = ::write(m_fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            m_writeError = errno;
            if (m_position >= 0) m_position += int64_t(done);
            return done;  // a full disk shows as a short write, as the caller expects
        }
        if (r == 0) break;
        done += size_t(r);
    }
    if (m_position >= 0) m_position += int64_t(done);
    if (m_writeBehind && (m_notSent += done) >= m_writeBehind) {
        // Only starts the write-back of the file's dirty pages; a failure shows at the Flush that follows.
        ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        m_notSent = 0;
    }
    // A write cut short by an injected fault stands for a full disk.
    if (done < asked && m_writeError == 0) m_writeError = ENOSPC;
    return done;
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
    // Asking where we are, or going where we are, costs no system call once the position is known.
    if (m_position >= 0 && ((origin == TSeekOrigin::soCurrent && offset == 0) ||
                            (origin == TSeekOrigin::soBeginning && offset == m_position)))
        return m_position;
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(m_fd, off_t(offset), whence);
    if (r < 0) {
        m_position = -1;
        throw EStreamError("Seek error on \"" + m_name + "\". " + std::strerror(errno), errno);
    }
    m_position = int64_t(r);
    return m_position;
}

int64_t THandleStream::Size() {
    if (m_snapshotSize >= 0) return m_snapshotSize;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) throw EStreamError("Cannot read the size of \"" + m_name + "\"", errno);
    return int64_t(st.st_size);
}

void THandleStream::SetSize(int64_t size) {
    if (IFileFaultPlan* plan = ThreadFileFaultPlan(); plan && !plan->Admit(TFileOp::foSetSize))
        throw EStreamError("Cannot change the size of \"" + m_name + "\". " + std::strerror(EIO), EIO);
    if (::ftruncate(m_fd, off_t(size)) != 0)
        throw EStreamError("Cannot change the size of \"" + m_name + "\". " + std::strerror(errno), errno);
    if (Position() > size) Seek(size, TSeekOrigin::soBeginning);
}

void THandleStream::Flush() { ConfirmFlushed(false); }

void THandleStream::ConfirmFlushed(bool fileSystemSynced) {
    if (!m_canWrite) return;
    if (IFileFaultPlan* plan = ThreadFileFaultPlan(); plan && !plan->Admit(TFileOp::foFlush))
        throw EStreamError("Cannot flush \"" + m_name + "\". " + std::strerror(EIO), EIO);
    if (!fileSystemSynced && ::fsync(m_fd) != 0)
        throw EStreamError("Cannot flush \"" + m_name + "\". " + std::strerror(errno), errno);
}

void THandleStream::Close() {
    if (m_fd < 0) return;
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        throw EStreamError("Cannot close \"" + m_name + "\". " + std::strerror(errno), errno);
}

}  // namespace sorvel
