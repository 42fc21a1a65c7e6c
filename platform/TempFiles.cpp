/*
 * Creates unique temporary files in $TMPDIR or /tmp: SystemTempDir picks the directory and
 * MakeTempFile has mkstemp create the file, then keeps only its path.
 */
#include "platform/TempFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Paths.h"
#include "platform/Stream.h"

namespace sorvel {

std::string SystemTempDir() {
    const char* env = std::getenv("TMPDIR");
    std::string dir = env != nullptr && *env != '\0' ? env : "/tmp";
    return ExcludeTrailingPathDelimiter(dir);
}

std::string MakeTempFile(const std::string& dir, const std::string& prefix) {
    std::string base = dir.empty() ? SystemTempDir() : ToPlatformSeparators(dir);
    std::string pattern = IncludeTrailingPathDelimiter(base) + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp fills in the six X's of the writable copy and creates the file exclusively, so an
    // existing name is never reused.
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        int err = errno;
        throw EStreamError("Cannot create a temporary file in \"" + base + "\". " + std::strerror(err), err);
    }
    ::close(fd);
    return std::string(name.data());
}

}  // namespace sorvel
