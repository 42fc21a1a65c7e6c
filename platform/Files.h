// Files and directories on disk: existence tests, creation, deletion, renaming and sizes. Paths are
// used as given (relative ones against the current directory, which is never changed here).
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

namespace sorvel {

// True for an existing file that is not a directory (symbolic links followed).
bool FileExists(const std::string& path);
// True for an existing directory (a trailing separator is allowed).
bool DirectoryExists(const std::string& path);
// Creates the directory with all missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
// Removes an empty directory; true on success.
bool RemoveDir(const std::string& path);
// Removes a file; true on success.
bool DeleteFile(const std::string& path);
// Renames a file; fails (false) when newPath already exists rather than replacing it.
bool RenameFile(const std::string& oldPath, const std::string& newPath);
// Size in bytes, or -1 when the file cannot be examined.
int64_t FileSize(const std::string& path);

}  // namespace sorvel

namespace sorvel {
// Makes the directory's entries (creations, renames, deletions) durable; false when it cannot.
bool SyncDirectory(const std::string& path);
// The last-modification time of path (links followed); false when it cannot be examined.
bool FileModificationTime(const std::string& path, std::time_t& time);
// Gives path's owner alone read, write and search access (mode 0700); false when it cannot.
bool SetOwnerOnlyDirectory(const std::string& path);
// Writes bytes into a new file path, created with mode 0600 when ownerOnly (0666 less the umask
// otherwise) so that a private file is never readable by others; a file already there is removed first.
// Returns 0, or the errno of the failure (the half-written file is then removed).
int WriteNewFile(const std::string& path, const std::string& bytes, bool ownerOnly);
}  // namespace sorvel

namespace sorvel {
// What the system says of a file: kind, owner, links, identity and size. Exists is false (and Error set)
// when it cannot be examined.
struct TFileFacts {
    bool Exists = false;
    int Error = 0;
    bool IsLink = false;
    bool IsRegular = false;
    uint32_t Owner = 0;
    uint64_t Links = 0;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
};
// Of a path, following a symbolic link at its end or not.
TFileFacts FileFactsOf(const std::string& path, bool followLink);
// Of an open descriptor.
TFileFacts FileFactsOf(int fd);
}  // namespace sorvel
