/*
 * Converts between POSIX modes and the attribute word. AttributesFromMode and FileGetAttr build
 * the word; the setters turn stored attributes back into chmod or fchmod through one shared mode
 * rule, ModeForAttributes. The umask they apply comes from ProcessUmask, or from the caller for
 * runs of many files.
 */
#include "platform/FileAttributes.h"

#include <sys/stat.h>

#include <fstream>

#include "platform/DosDateTime.h"
#include "platform/Paths.h"

namespace sorvel {

// Example: a read-only regular file, mode 0100444, named ".x" gives 0x20|0x01|0x02 = 0x23 low and
// 0x8124 high, since the type bits are kept.
uint32_t AttributesFromMode(mode_t mode, std::string_view name) {
    uint32_t attr;
    if (S_ISDIR(mode)) attr = faDirectory;
    else if (S_ISREG(mode)) attr = faArchive;
    else attr = faSysFile;
    if ((mode & S_IWUSR) == 0) attr |= faReadOnly;
    if (!name.empty() && name.front() == '.' && name != "." && name != "..") attr |= faHidden;
    return attr | ((uint32_t(mode) & 0xFFFF) << 16);
}

std::optional<uint32_t> FileGetAttr(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return AttributesFromMode(st.st_mode, ExtractFileName(ExcludeTrailingPathDelimiter(path)));
}

mode_t ProcessUmask() {
    // Read where the kernel shows it: setting and restoring it would race with other threads' file creation.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            try {
                // Parses the octal text after "Umask:"; stoul skips the leading whitespace.
                return mode_t(std::stoul(line.substr(6), nullptr, 8)) & 0777;
            } catch (...) {
                break;
            }
        }
    }
    // Fallback when /proc gives nothing: umask can only be read by setting it, so the old value
    // goes straight back.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask & 0777;
}

namespace {

mode_t ModeForAttributes(mode_t current, uint32_t attributes, mode_t mask) {
    // Example: 0x81A40001 (mode 0644, read-only) under umask 022 gives 0644, then 0444; without a
    // high half the current mode, set-ID bits included, is kept.
    bool hasPosix = (attributes >> 16) != 0;
    // A stored mode is limited by the umask, as for any file the user creates.
    mode_t mode = hasPosix ? mode_t(attributes >> 16) & 0777 & ~mask : current & 07777;
    if (attributes & faReadOnly) mode &= ~mode_t(0222);
    else if (!hasPosix) mode |= S_IWUSR;
    return mode;
}

}  // namespace

bool FileSetAttr(const std::string& path, uint32_t attributes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return ::chmod(path.c_str(), ModeForAttributes(st.st_mode, attributes, ProcessUmask())) == 0;
}

bool FileSetAttr(int fd, uint32_t attributes) { return FileSetAttr(fd, attributes, ProcessUmask()); }

bool FileSetAttr(int fd, uint32_t attributes, mode_t mask) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    return ::fchmod(fd, ModeForAttributes(st.st_mode, attributes, mask)) == 0;
}

bool FileSetAttrFrom(int fd, mode_t current, uint32_t attributes, mode_t mask) {
    return ::fchmod(fd, ModeForAttributes(current, attributes, mask)) == 0;
}

bool SetDirectoryStamp(int fd, std::time_t modTime, std::optional<uint32_t> attributes, mode_t mask) {
    bool ok = FileSetTime(fd, modTime);
    // Both steps run even when the first fails; either failure makes the result false.
    if (attributes) ok = FileSetAttr(fd, *attributes, mask) && ok;
    return ok;
}


}  // namespace sorvel
