#include "platform/NewFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/FileAttributes.h"
#include "platform/Paths.h"
#include "platform/PrivateFiles.h"
#include "platform/UnnamedFile.h"

namespace sorvel {

namespace {

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

TNewFile::TNewFile(const std::string& name) {
    const std::string dir = ExtractFilePath(name);
    const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        const int err = errno;
        throw EStreamError("Cannot create file \"" + name + "\". " + std::strerror(err), err);
    }
    // An unnamed file is linked later through /proc (the descriptor itself needs a privilege or a recent
    // kernel): without /proc it could never get its name.
    if (::access("/proc/self/fd", F_OK) == 0) {
        m_fd = OpenUnnamedFile(dirFd);
        if (m_fd >= 0) ::fchmod(m_fd, 0600);  // the umask may only take bits away
    }
    int err = errno;
    if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT)) {
        std::string temp;
        m_fd = CreatePrivateTempFile(dirFd, temp);
        err = errno;
        if (m_fd >= 0) m_temp = dir + temp;
    }
    ::close(dirFd);
    if (m_fd < 0) throw EStreamError("Cannot create file \"" + name + "\". " + std::strerror(err), err);
}

TNewFile::~TNewFile() {
    if (!m_placed && !m_temp.empty()) ::unlink(m_temp.c_str());
    if (m_fd >= 0) ::close(m_fd);
}

TFileStream TNewFile::Open(const std::string& displayName, uint16_t mode) const {
    // A description of its own where /proc gives one; else a second descriptor of the same.
    int fd = ::open(DescriptorPath(m_fd).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        const int err = errno;
        throw EStreamError("Cannot open file \"" + displayName + "\". " + std::strerror(err), err);
    }
    TFileStream stream = TFileStream::Adopt(fd, m_temp.empty() ? displayName : m_temp, mode);
    stream.SetDisplayName(displayName);
    return stream;
}

int TNewFile::Place(const std::string& name, bool replace) {
    if (m_placed) return 0;
    if (!m_temp.empty()) {
        const int err = PlaceNewFile(m_temp, name, replace);
        m_placed = err == 0;
        return err;
    }
    if (::fchmod(m_fd, 0666 & ~ProcessUmask()) != 0) return errno;
    // linkat never replaces a name and never follows a link standing there.
    if (LinkUnnamedFile(m_fd, AT_FDCWD, name.c_str())) {
        m_placed = true;
        return 0;
    }
    if (errno != EEXIST || !replace) return errno;
    // Something has the name: it is replaced by a rename, from a temporary name beside it.
    const std::string dir = ExtractFilePath(name);
    std::string temp;
    if (!UnderFreshTempName(temp, [&](const std::string& candidate) {
            return LinkUnnamedFile(m_fd, AT_FDCWD, (dir + candidate).c_str());
        }))
        return errno;
    if (::rename((dir + temp).c_str(), name.c_str()) != 0) {
        const int err = errno;
        ::unlink((dir + temp).c_str());
        return err;
    }
    m_placed = true;
    return 0;
}

}  // namespace sorvel
