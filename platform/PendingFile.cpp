#include "platform/PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <vector>

#include "platform/DosDateTime.h"
#include "platform/FileAttributes.h"
#include "platform/PrivateFiles.h"
#include "platform/UnnamedFile.h"

namespace sorvel {

namespace {

// A file without a name where the file system makes one (name stays empty): a crash then leaves no plain bytes
// behind under any name. Elsewhere a private file under a fresh temporary name.
int CreateOrThrow(int dirFd, std::string& name, const std::string& displayName) {
    int fd = OpenUnnamedFile(dirFd);
    if (fd >= 0) {
        ::fchmod(fd, 0600);  // the umask may only take bits away; exactly owner read and write
        return fd;
    }
    fd = CreatePrivateTempFile(dirFd, name);
    if (fd < 0) {
        int err = errno;
        throw EStreamError("Cannot create file \"" + displayName + "\". " + std::strerror(err), err);
    }
    return fd;
}

// The mode of a whole file: the one a file created now would have, then the stored one; both at once, as the
// first is known without reading it back.
void ApplyFileMode(int fd, std::optional<uint32_t> attributes, mode_t mask) {
    const mode_t created = 0666 & ~mask;
    if (!attributes || !FileSetAttrFrom(fd, S_IFREG | created, *attributes, mask)) ::fchmod(fd, created);
}

// Copies the bytes, mode and times of the file in to the new file out; false when any of it failed.
bool CopyFile(int in, int out) {
    struct stat st {};
    if (::fstat(in, &st) != 0) return false;
    std::vector<uint8_t> buffer(std::min<uint64_t>(uint64_t(st.st_size), 1u << 20) + 1);
    for (off_t at = 0; at < st.st_size;) {
        const ssize_t n = ::pread(in, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
        at += n;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    ::fchmod(out, st.st_mode & 07777);  // best effort, as for any extracted file
    return true;
}

}  // namespace

void StampFile(int fd, const TFileStamp& stamp, bool withMode) {
    FileSetTime(fd, stamp.ModTime);
    if (withMode) ApplyFileMode(fd, stamp.Attributes, stamp.Mask);
}

TPendingFile::TPendingFile(const TDirectoryHandle& dir, std::string finalName, THandleStream unnamed,
                           std::optional<TFileStamp> stamp, bool modeSet, int syncSince)
    : m_dirFd(dir.Fd()),
      m_finalName(std::move(finalName)),
      m_stream(std::move(unnamed)),
      m_unnamed(true),
      m_stamped(stamp),
      m_modeStamped(stamp && modeSet),
      m_syncSince(syncSince) {}

TPendingFile::TPendingFile(const TDirectoryHandle& dir, std::string finalName, std::string displayName)
    : m_dirFd(dir.Fd()),
      m_finalName(std::move(finalName)),
      m_stream(CreateOrThrow(dir.Fd(), m_tempName, displayName), displayName),
      m_unnamed(m_tempName.empty()) {
    m_stream.KnowPosition(0);  // a new file: no system call to ask where it is
    m_stream.WriteZerosAsHoles();  // a sparse file comes back sparse
}

TPendingFile::~TPendingFile() {
    if (!m_placed) {
        try {
            m_stream.Close();
        } catch (const EStreamError&) {
            // the file goes anyway
        }
        // An unnamed file (no temporary name) simply vanishes with its descriptor.
        if (!m_tempName.empty()) ::unlinkat(m_dirFd, m_tempName.c_str(), 0);
    }
}

void TPendingFile::SetMode(std::optional<uint32_t> attributes, mode_t mask) {
    if (m_modeStamped && m_stamped->Attributes == attributes && m_stamped->Mask == mask) return;
    ApplyFileMode(m_stream.Handle(), attributes, mask);
}

void TPendingFile::SetTime(std::time_t modTime) {
    if (m_stamped && m_stamped->ModTime == modTime) return;
    FileSetTime(m_stream.Handle(), modTime);
}

void TPendingFile::Prepare(std::time_t modTime, std::optional<uint32_t> attributes, mode_t mask) {
    SetTime(modTime);
    m_attributes = attributes;
    m_mask = mask;
}

bool TPendingFile::Confirm(bool fileSystemSynced) {
    try {
        m_stream.ConfirmFlushed(fileSystemSynced);
        if (!m_unnamed) m_stream.Close();  // an unnamed file is linked through its descriptor
    } catch (const EStreamError&) {
        return false;
    }
    return true;
}

bool TPendingFile::RenameTemporary() {
    if (::renameat(m_dirFd, m_tempName.c_str(), m_dirFd, m_finalName.c_str()) != 0) return false;
    m_placed = true;
    return true;
}

bool TPendingFile::CopyToTemporary(bool flush) {
    const int out = CreatePrivateTempFile(m_dirFd, m_tempName);
    if (out < 0) return false;
    bool ok = CopyFile(m_stream.Handle(), out);
    if (ok && flush) ok = ::fsync(out) == 0;  // as the unnamed file was: on disk before it replaces anything
    ok = ::close(out) == 0 && ok;
    if (!ok) {
        ::unlinkat(m_dirFd, m_tempName.c_str(), 0);
        m_tempName.clear();
    }
    return ok;
}

bool TPendingFile::PlaceUnnamed(bool flush) {
    const int fd = m_stream.Handle();
    if (LinkUnnamedFile(fd, m_dirFd, m_finalName.c_str())) {
        m_unnamed = false;
        m_placed = true;
        try {
            m_stream.Close();
        } catch (const EStreamError&) {
            ::unlinkat(m_dirFd, m_finalName.c_str(), 0);  // ours: nothing had the name before the link
            return false;
        }
        return true;
    }
    // Something has the name: it is replaced only by a rename, from a temporary name. A file that cannot be
    // linked here at all is copied.
    const bool linked = errno == EEXIST && UnderFreshTempName(m_tempName, [&](const std::string& candidate) {
                            return LinkUnnamedFile(fd, m_dirFd, candidate.c_str());
                        });
    if (!linked && !CopyToTemporary(flush)) return false;
    m_unnamed = false;
    try {
        m_stream.Close();
    } catch (const EStreamError&) {
        if (linked) return false;  // the copy has its bytes already
    }
    return RenameTemporary();
}

bool TPendingFile::Place() {
    if (m_unnamed) return PlaceUnnamed(true);
    return RenameTemporary();
}

bool TPendingFile::Finish(std::time_t modTime, std::optional<uint32_t> attributes, mode_t mask, bool flush) {
    SetTime(modTime);
    SetMode(attributes, mask);
    try {
        if (flush) m_stream.Flush();
        if (!m_unnamed) m_stream.Close();
    } catch (const EStreamError&) {
        return false;
    }
    if (m_unnamed ? !PlaceUnnamed(flush) : !RenameTemporary()) return false;
    if (flush) ::fsync(m_dirFd);  // the new name itself reaches the disk too
    return true;
}

}  // namespace sorvel
