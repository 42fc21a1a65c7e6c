/*
 * String helpers that never touch the disk, except GetCurrentDir. ExpandFileName joins them up: an
 * absolute name is only normalized; a relative one is put after base, or after the current
 * directory, then normalized. Normalizing is by text alone, so ".." removes the name before it
 * whatever that name is on disk.
 */
#include "platform/Paths.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace sorvel {

std::string ToPlatformSeparators(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = PathDelim;
    return out;
}

bool IsAbsolutePath(std::string_view path) { return !path.empty() && IsPathDelimiter(path.front()); }

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string out(path);
    if (!out.empty() && !IsPathDelimiter(out.back())) out += PathDelim;
    return out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    std::string out(path);
    // The size check keeps a lone "/" as the root.
    if (out.size() > 1 && IsPathDelimiter(out.back())) out.pop_back();
    return out;
}

namespace {
size_t LastDelimiter(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i)
        if (IsPathDelimiter(path[i - 1])) return i - 1;
    return std::string_view::npos;
}
}  // namespace

std::string ExtractFilePath(std::string_view path) {
    size_t p = LastDelimiter(path);
    // The directory part keeps its delimiter ("a/b.txt" gives "a/"), so directory plus name gives
    // the path back; with no delimiter it is empty.
    return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string ExtractFileName(std::string_view path) {
    size_t p = LastDelimiter(path);
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string ExtractFileExt(std::string_view path) {
    std::string name = ExtractFileName(path);
    // Searched in the file name only and returned with its dot: "a.d/b" gives empty, ".bashrc"
    // gives ".bashrc".
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string NormalizePath(std::string_view path) {
    bool absolute = IsAbsolutePath(path);
    bool trailing = path.size() > 1 && IsPathDelimiter(path.back());
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = i;
        while (j < path.size() && !IsPathDelimiter(path[j])) ++j;
        std::string_view seg = path.substr(i, j - i);
        if (seg.empty() || seg == ".") {
        } else if (seg == "..") {
            // On a relative path with nothing to remove, ".." stays ("../a"); on an absolute one
            // it is dropped at the root ("/../a" gives "/a").
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (!absolute) parts.push_back(seg);
        } else {
            parts.push_back(seg);
        }
        // Repeated delimiters give empty segments, which the first branch skips.
        i = j + 1;
    }
    std::string out = absolute ? std::string(1, PathDelim) : std::string();
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) out += PathDelim;
        out += parts[k];
    }
    // A path that cancels out, such as "a/..", becomes ".".
    if (out.empty()) out.push_back('.');
    if (trailing && out.back() != PathDelim) out += PathDelim;
    return out;
}

std::string ExpandFileName(std::string_view base, std::string_view name) {
    if (IsAbsolutePath(name)) return NormalizePath(name);
    std::string dir = base.empty() ? GetCurrentDir() : std::string(base);
    // A relative base is itself taken from the current directory.
    if (!IsAbsolutePath(dir)) dir = IncludeTrailingPathDelimiter(GetCurrentDir()) + dir;
    return NormalizePath(IncludeTrailingPathDelimiter(dir) + std::string(name));
}

std::string GetCurrentDir() {
    std::vector<char> buf(PATH_MAX);
    // The buffer doubles on ERANGE; any other failure gives an empty string.
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) return std::string();
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
}

}  // namespace sorvel
