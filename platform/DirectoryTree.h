// The program's private working directory inside the configured temporary directory, and the removal
// of a directory tree at the end of a run.
#pragma once
#include <string>

namespace sorvel {

// Creates a new directory "sorvel-XXXXXX" (owner-only) inside tempDir and returns it with a trailing "/",
// or "" when it cannot be created.
std::string CreatePrivateTempDir(const std::string& tempDir);
// Removes dir and everything below it: files first (read-only ones too), then the directories from the
// deepest up. Symbolic links are removed as links and never followed. The first error ends the removal
// silently.
void RemoveDirectoryTree(const std::string& dir);

}  // namespace sorvel
