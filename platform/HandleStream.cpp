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
      m_notSent(other.m_notSent) {
    other.m_fd = -1;
}

size_t THandleStream::Read(void* buffer, size_t n) {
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
