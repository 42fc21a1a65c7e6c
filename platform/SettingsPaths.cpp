#include "platform/SettingsPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/Paths.h"
#include "platform/TempFiles.h"

namespace sorvel {

namespace {
// The XDG rule: only an absolute value counts; otherwise the default below the home directory.
std::string XdgDir(const char* variable, const char* fallback) {
    const char* env = std::getenv(variable);
    if (env != nullptr && IsAbsolutePath(env)) return IncludeTrailingPathDelimiter(env);
    return IncludeTrailingPathDelimiter(HomeDirectory()) + fallback + PathDelim;
}
}  // namespace

std::string HomeDirectory() {
    const char* env = std::getenv("HOME");
    if (env != nullptr && *env != '\0') return IncludeTrailingPathDelimiter(env);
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

std::string ProgramFile() {
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return std::string();
        if (size_t(n) < buf.size()) return std::string(buf.data(), size_t(n));
        buf.resize(buf.size() * 2);
    }
}

std::string ProgramDirectory() {
    const std::string file = ProgramFile();
    return file.empty() ? std::string() : ExtractFilePath(file);
}

}  // namespace sorvel
