// Directories held open by descriptor, so that names below an extraction target are walked and examined
// without following symbolic links, and the state of one entry of such a directory.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sorvel {

// What lies at a name of a directory, the name itself examined (a symbolic link is not followed).
struct TEntryState {
    bool IsDirectory = false;
    bool IsSymbolicLink = false;
    bool OwnerWritable = false;
    std::time_t ModificationTime = 0;
};

// An owned descriptor of an open directory.
class TDirectoryHandle {
public:
    TDirectoryHandle() = default;
    ~TDirectoryHandle();
    TDirectoryHandle(TDirectoryHandle&& other) noexcept;
    TDirectoryHandle& operator=(TDirectoryHandle&& other) noexcept;
    TDirectoryHandle(const TDirectoryHandle&) = delete;
    TDirectoryHandle& operator=(const TDirectoryHandle&) = delete;

    // The target directory itself, by path; it is the user's choice, so links in it are followed.
    static TDirectoryHandle Open(const std::string& path);
    // The subdirectory name of this one, made first when create is set and it is missing. A symbolic
    // link in its place is never followed: the result is then invalid, as for any other failure.
    // made (when given) tells whether this call made the directory.
    TDirectoryHandle Child(const std::string& name, bool create, bool* made = nullptr) const;

    // Another descriptor of the same open directory (invalid when none can be had).
    TDirectoryHandle Duplicate() const;
    bool Valid() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    // The entry name of this directory; nothing when there is none (or it cannot be examined).
    std::optional<TEntryState> Entry(const std::string& name) const;

private:
    explicit TDirectoryHandle(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// Walks the first count segments down from root (creating missing directories when create is set);
// invalid when a step fails or meets a symbolic link.
TDirectoryHandle OpenBelow(const TDirectoryHandle& root, const std::vector<std::string>& segments, size_t count,
                           bool create);

// The target directory and the directories below it met so far (up to kKeptDirectories), kept open for the next
// files: most items share their folder with one before, and walking down from the target afresh costs an open
// per level. A kept directory that has been removed since is opened again.
class TTargetDirCache {
public:
    static constexpr size_t kKeptDirectories = 128;

    TTargetDirCache();
    // The target directory when it is kept open for path; nullptr otherwise.
    const TDirectoryHandle* CachedRoot(const std::string& path);
    // Opens path as the target directory and keeps it (invalid when it cannot be opened).
    const TDirectoryHandle& OpenRoot(const std::string& path);
    // OpenBelow from the kept root, from the deepest directory of the path kept open; valid until the next call.
    const TDirectoryHandle& Below(const std::vector<std::string>& segments, size_t count, bool create);
    // Removes the directories the last Below made (the deepest first, each only while it is empty): an item that
    // failed leaves no trace of its path.
    void RemoveMadeDirectories();

    // The process's umask, read once for the run.
    mode_t Umask();
    // Notes a directory of the run whose time (and attributes, when given) are to be set once the run has
    // written its contents.
    void RememberDirectory(std::vector<std::string> Segments, std::time_t ModTime, std::optional<uint32_t> Attributes);
    // Sets the noted directories, the deepest first, walking down without following links. mask: the umask.
    void StampDirectories(mode_t Mask);

private:
    struct TDirectoryStamp {
        std::vector<std::string> Segments;
        std::time_t ModTime;
        std::optional<uint32_t> Attributes;
    };
    std::vector<TDirectoryStamp> m_stamps;
    std::optional<mode_t> m_umask;
    std::string m_rootPath;
    TDirectoryHandle m_root;
    size_t m_maxKept;  // fewer under a low limit of open files
    std::map<std::string, TDirectoryHandle, std::less<>> m_kept;  // by their segments, each followed by "/"
    TDirectoryHandle m_none;
    std::vector<std::string> m_made;  // the directories the last Below made, by their segments joined with "/"
};

}  // namespace sorvel
