#include "platform/DirectoryHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/FileAttributes.h"
#include "platform/OpenFileLimit.h"

namespace sorvel {

namespace {

constexpr int kDirectoryOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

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

TDirectoryHandle TDirectoryHandle::Child(const std::string& name, bool create, bool* made) const {
    if (made) *made = false;
    if (m_fd < 0) return TDirectoryHandle();
    // Mostly the directory is there already: opened at once. The open refuses a link (O_NOFOLLOW); mkdirat never
    // follows a link in the last component either: an existing link makes it fail with EEXIST, and the open
    // after it then refuses the link.
    const int fd = ::openat(m_fd, name.c_str(), kDirectoryOpenFlags | O_NOFOLLOW);
    if (fd >= 0 || !create || errno != ENOENT) return TDirectoryHandle(fd);
    if (::mkdirat(m_fd, name.c_str(), 0777) == 0) {
        if (made) *made = true;
    } else if (errno != EEXIST) {
        return TDirectoryHandle();
    }
    return TDirectoryHandle(::openat(m_fd, name.c_str(), kDirectoryOpenFlags | O_NOFOLLOW));
}

std::optional<TEntryState> TDirectoryHandle::Entry(const std::string& name) const {
    struct stat st {};
    if (m_fd < 0 || ::fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    TEntryState state;
    state.IsDirectory = S_ISDIR(st.st_mode);
    state.IsSymbolicLink = S_ISLNK(st.st_mode);
    state.OwnerWritable = (st.st_mode & S_IWUSR) != 0;
    state.ModificationTime = st.st_mtime;
    return state;
}

TDirectoryHandle TDirectoryHandle::Duplicate() const {
    return TDirectoryHandle(m_fd < 0 ? -1 : ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0));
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

// Each kept directory holds a descriptor: an eighth of what the open-file limit leaves, so that the files
// waiting in a flush batch and those written ahead keep theirs.
TTargetDirCache::TTargetDirCache() : m_maxKept(OpenFileShare(kKeptDirectories, 8, 8)) {}

const TDirectoryHandle* TTargetDirCache::CachedRoot(const std::string& path) {
    return path == m_rootPath && StillThere(m_root) ? &m_root : nullptr;
}

const TDirectoryHandle& TTargetDirCache::OpenRoot(const std::string& path) {
    m_rootPath = path;
    m_root = TDirectoryHandle::Open(path);
    m_kept.clear();
    return m_root;
}

const TDirectoryHandle& TTargetDirCache::Below(const std::vector<std::string>& segments, size_t count, bool create) {
    count = std::min(count, segments.size());
    // Segments cannot hold "/" or NUL, so the joined path names a directory below the target exactly; ends[i]:
    // the length of the key of the first i + 1 segments.
    std::string key;
    std::vector<size_t> ends;
    for (size_t i = 0; i < count; ++i) {
        (key += segments[i]) += '/';
        ends.push_back(key.size());
    }
    // From the deepest directory of the path already open (and still there) on; the target itself at worst.
    size_t done = count;
    const TDirectoryHandle* current = &m_root;
    for (; done > 0; --done) {
        const auto found = m_kept.find(std::string_view(key).substr(0, ends[done - 1]));
        if (found == m_kept.end()) continue;
        if (StillThere(found->second)) {
            current = &found->second;
            break;
        }
        m_kept.erase(found);
    }
    if (done < count && m_kept.size() + (count - done) > m_maxKept) {
        m_kept.clear();
        done = 0;
        current = &m_root;
    }
    m_made.clear();
    for (; done < count; ++done) {
        bool made = false;
        TDirectoryHandle next = current->Child(segments[done], create, &made);
        if (made) m_made.push_back(key.substr(0, ends[done]));
        if (!next.Valid()) return m_none;
        current = &(m_kept[key.substr(0, ends[done])] = std::move(next));
    }
    return *current;
}

void TTargetDirCache::RemoveMadeDirectories() {
    for (auto made = m_made.rbegin(); made != m_made.rend(); ++made) {
        // made: "a/b/c/"; its parent "a/b/" (or the target itself) is kept open, as Below walked through it.
        const size_t cut = made->find_last_of('/', made->size() - 2);
        const std::string parentKey = cut == std::string::npos ? std::string() : made->substr(0, cut + 1);
        const std::string name = made->substr(parentKey.size(), made->size() - parentKey.size() - 1);
        m_kept.erase(*made);
        const auto parent = m_kept.find(parentKey);
        const TDirectoryHandle& dir = parentKey.empty() ? m_root : parent != m_kept.end() ? parent->second : m_none;
        if (!dir.Valid() || ::unlinkat(dir.Fd(), name.c_str(), AT_REMOVEDIR) != 0) break;
    }
    m_made.clear();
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
        // A directory still kept open from the extraction needs no walk.
        std::string key;
        for (const std::string& segment : stamp.Segments) (key += segment) += '/';
        const auto kept = m_kept.find(key);
        if (kept != m_kept.end() && StillThere(kept->second)) {
            SetDirectoryStamp(kept->second.Fd(), stamp.ModTime, stamp.Attributes, Mask);
            continue;
        }
        TDirectoryHandle dir = OpenBelow(m_root, stamp.Segments, stamp.Segments.size(), false);
        if (dir.Valid()) SetDirectoryStamp(dir.Fd(), stamp.ModTime, stamp.Attributes, Mask);
    }
    m_stamps.clear();
}

}  // namespace sorvel
