#include "engine/SafeTargetPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>

#include "platform/FileAttributes.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {

constexpr int kDirectoryOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

std::optional<std::vector<std::string>> SafeNameSegments(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    if (!name.empty() && IsPathDelimiter(name.front())) return std::nullopt;
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsPathDelimiter(name[end])) ++end;
        std::string_view segment = name.substr(start, end - start);
        if (segment == "..") return std::nullopt;
        if (!segment.empty() && segment != ".") segments.emplace_back(segment);
        start = end + 1;
    }
    return segments;
}

bool LinkStaysInside(const std::vector<std::string>& LinkSegments, std::string_view Text) {
    if (Text.empty() || Text.front() == '/' || Text.find('\0') != std::string_view::npos) return false;
    // Only "/" separates in a link's text: the system reads it, not the archive's rules.
    size_t depth = LinkSegments.empty() ? 0 : LinkSegments.size() - 1;
    size_t start = 0;
    while (start <= Text.size()) {
        size_t end = Text.find('/', start);
        if (end == std::string_view::npos) end = Text.size();
        const std::string_view part = Text.substr(start, end - start);
        if (part == "..") {
            if (depth == 0) return false;
            --depth;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

std::string JoinSegments(const std::vector<std::string>& segments, size_t count) {
    std::string path;
    for (size_t i = 0; i < count && i < segments.size(); ++i) {
        if (i > 0) path += PathDelim;
        path += segments[i];
    }
    return path;
}

TDirectoryHandle::~TDirectoryHandle() {
    if (m_fd >= 0) ::close(m_fd);
}

TDirectoryHandle::TDirectoryHandle(TDirectoryHandle&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

TDirectoryHandle& TDirectoryHandle::operator=(TDirectoryHandle&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

TDirectoryHandle TDirectoryHandle::Open(const std::string& path) {
    return TDirectoryHandle(::open(path.empty() ? "." : path.c_str(), kDirectoryOpenFlags));
}

TDirectoryHandle TDirectoryHandle::Child(const std::string& name, bool create) const {
    if (m_fd < 0) return TDirectoryHandle();
    // mkdirat never follows a link in the last component: an existing link makes it fail with EEXIST,
    // and the open below then refuses the link.
    if (create && ::mkdirat(m_fd, name.c_str(), 0777) != 0 && errno != EEXIST) return TDirectoryHandle();
    return TDirectoryHandle(::openat(m_fd, name.c_str(), kDirectoryOpenFlags | O_NOFOLLOW));
}

TDirectoryHandle OpenBelow(const TDirectoryHandle& root, const std::vector<std::string>& segments, size_t count,
                           bool create) {
    if (!root.Valid()) return TDirectoryHandle();
    TDirectoryHandle current = root.Child(".", false);  // an own descriptor of the same directory
    for (size_t i = 0; i < count && i < segments.size() && current.Valid(); ++i)
        current = current.Child(segments[i], create);
    return current;
}

namespace {

// False once the directory has been removed (a removed directory keeps its descriptor but has no links).
bool StillThere(const TDirectoryHandle& dir) {
    struct stat st {};
    return dir.Valid() && ::fstat(dir.Fd(), &st) == 0 && st.st_nlink > 0;
}

}  // namespace

const TDirectoryHandle* TTargetDirCache::CachedRoot(const std::string& path) {
    return path == m_rootPath && StillThere(m_root) ? &m_root : nullptr;
}

const TDirectoryHandle& TTargetDirCache::OpenRoot(const std::string& path) {
    m_rootPath = path;
    m_root = TDirectoryHandle::Open(path);
    m_lastKey.clear();
    m_last = TDirectoryHandle();
    return m_root;
}

const TDirectoryHandle& TTargetDirCache::Below(const std::vector<std::string>& segments, size_t count, bool create) {
    // Segments cannot hold "/" or NUL, so the joined path with the create flag names the walk exactly.
    std::string key = JoinSegments(segments, count);
    key += create ? '\1' : '\2';
    if (key != m_lastKey || !StillThere(m_last)) {
        m_last = OpenBelow(m_root, segments, count, create);
        m_lastKey = m_last.Valid() ? std::move(key) : std::string();
    }
    return m_last;
}

mode_t TTargetDirCache::Umask() {
    if (!m_umask) m_umask = ProcessUmask();
    return *m_umask;
}

void TTargetDirCache::RememberDirectory(std::vector<std::string> Segments, std::time_t ModTime,
                                        std::optional<uint32_t> Attributes) {
    m_stamps.push_back({std::move(Segments), ModTime, Attributes});
}

void TTargetDirCache::StampDirectories(mode_t Mask) {
    if (!m_root.Valid()) return;
    // Deepest first: setting a directory's mode may take away the right to enter it.
    std::stable_sort(m_stamps.begin(), m_stamps.end(), [](const TDirectoryStamp& a, const TDirectoryStamp& b) {
        return a.Segments.size() > b.Segments.size();
    });
    for (const TDirectoryStamp& stamp : m_stamps) {
        TDirectoryHandle dir = OpenBelow(m_root, stamp.Segments, stamp.Segments.size(), false);
        if (dir.Valid()) SetDirectoryStamp(dir.Fd(), stamp.ModTime, stamp.Attributes, Mask);
    }
    m_stamps.clear();
}

}  // namespace sorvel
