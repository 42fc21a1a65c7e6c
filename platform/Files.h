// Files and directories on disk: existence tests, creation, deletion, renaming and sizes. Paths are
// used as given (relative ones against the current directory, which is never changed here).
#pragma once
#include <cstdint>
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
}  // namespace sorvel
