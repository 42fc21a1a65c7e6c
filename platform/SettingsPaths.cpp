/*
 * Finds the XDG base directories, the home directory and the running program's file. XdgDir takes
 * a variable only when it holds an absolute path, and otherwise uses a default below
 * HomeDirectory. XdgDirList splits a colon list and keeps its absolute entries. The desktop names
 * are lower-cased, and the program file is read through the /proc/self/exe link.
 */
#include "platform/SettingsPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/Paths.h"
#include "platform/TempFiles.h"

namespace sorvel {

namespace {
// The XDG rule: only an absolute value counts; otherwise the default below the home directory.
std::string XdgDir(const char* variable, const char* fallback) {
    const char* env = std::getenv(variable);
    // A relative value is ignored: with XDG_CONFIG_HOME=cfg and HOME=/home/u, the result is
    // /home/u/.config/.
    if (env != nullptr && IsAbsolutePath(env)) return IncludeTrailingPathDelimiter(env);
    return IncludeTrailingPathDelimiter(HomeDirectory()) + fallback + PathDelim;
}
}  // namespace

std::string HomeDirectory() {
    const char* env = std::getenv("HOME");
    if (env != nullptr && *env != '\0') return IncludeTrailingPathDelimiter(env);
    // getpwuid_r fails with ERANGE when the account entry does not fit in this buffer, and then
    // the temporary directory is used.
    std::vector<char> buf(16384);
    passwd pw {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0')
        return IncludeTrailingPathDelimiter(found->pw_dir);
    return IncludeTrailingPathDelimiter(SystemTempDir());
}

std::string ConfigHome() { return XdgDir("XDG_CONFIG_HOME", ".config"); }
std::string DataHome() { return XdgDir("XDG_DATA_HOME", ".local/share"); }
std::string CacheHome() { return XdgDir("XDG_CACHE_HOME", ".cache"); }

namespace {
std::vector<std::string> XdgDirList(const char* variable, const char* fallback) {
    const char* env = std::getenv(variable);
    const std::string text = env != nullptr && *env != '\0' ? env : fallback;
    std::vector<std::string> dirs;
    size_t start = 0;
    // The <= lets the segment after the last colon be read. Empty segments are not absolute and
    // are dropped, so "/a::/b" gives "/a/" and "/b/".
    while (start <= text.size()) {
        const size_t end = std::min(text.find(':', start), text.size());
        const std::string dir = text.substr(start, end - start);
        if (IsAbsolutePath(dir)) dirs.push_back(IncludeTrailingPathDelimiter(dir));
        start = end + 1;
    }
    return dirs;
}
}  // namespace

std::vector<std::string> DataDirs() { return XdgDirList("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/"); }
std::vector<std::string> ConfigDirs() { return XdgDirList("XDG_CONFIG_DIRS", "/etc/xdg/"); }

std::vector<std::string> CurrentDesktops() {
    const char* env = std::getenv("XDG_CURRENT_DESKTOP");
    std::vector<std::string> names;
    std::string name;
    for (const char* p = env ? env : ""; ; ++p) {
        if (*p == ':' || *p == '\0') {
            if (!name.empty()) names.push_back(name);
            name.clear();
            if (*p == '\0') break;
        } else {
            // Only ASCII capitals are lowered; other bytes pass through unchanged.
            name += (*p >= 'A' && *p <= 'Z') ? char(*p - 'A' + 'a') : *p;
        }
    }
    return names;
}

std::string ProgramFile() {
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return std::string();
        // readlink does not terminate the string and truncates silently, so a result that fills
        // the buffer is retried with double the size (4096, then 8192, and so on).
        if (size_t(n) < buf.size()) return std::string(buf.data(), size_t(n));
        buf.resize(buf.size() * 2);
    }
}

std::string ProgramDirectory() {
    const std::string file = ProgramFile();
    // The result keeps its trailing separator: /usr/bin/tool gives /usr/bin/.
    return file.empty() ? std::string() : ExtractFilePath(file);
}

}  // namespace sorvel
