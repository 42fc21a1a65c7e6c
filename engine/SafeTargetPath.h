// Stored names made safe before they meet the disk: a name becomes path segments that cannot leave the
// extraction target, and directories below the target are walked without following symbolic links.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvel {

// The segments of a stored (or handler-given) name: "\" and "/" both separate, empty and "." segments
// are dropped. Nothing when the name would leave the target: a ".." segment, a leading separator (an
// absolute or network name), a drive prefix ("C:", "C:name") or a NUL character.
std::optional<std::vector<std::string>> SafeNameSegments(std::string_view name);

// The first count segments joined with "/".
std::string JoinSegments(const std::vector<std::string>& segments, size_t count);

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
    TDirectoryHandle Child(const std::string& name, bool create) const;

    bool Valid() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

private:
    explicit TDirectoryHandle(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// Walks the first count segments down from root (creating missing directories when create is set);
// invalid when a step fails or meets a symbolic link.
TDirectoryHandle OpenBelow(const TDirectoryHandle& root, const std::vector<std::string>& segments, size_t count,
                           bool create);

}  // namespace sorvel
