// Unique temporary files in a given or the system's temporary directory.
#pragma once
#include <string>

namespace sorvel {

// $TMPDIR when it is set and not empty, else "/tmp"; without a trailing separator.
std::string SystemTempDir();
// Creates a new, empty file named prefix + a unique suffix in dir (SystemTempDir() when dir is empty)
// and returns its path. Throws EStreamError (with errno) when no file can be created.
std::string MakeTempFile(const std::string& dir, const std::string& prefix = "DZ");

}  // namespace sorvel
