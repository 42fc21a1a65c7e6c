// Tar archives written header by header (ustar), for the tests of archives of another format: what a tool
// would make, and what none would (names that climb out, sizes that lie).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace sorvel::test {

struct TTarEntry {
    TTarEntry(std::string name, char type = '0', std::string data = {}, std::string link = {},
              uint64_t declaredSize = 0)
        : Name(std::move(name)), Type(type), Data(std::move(data)), Link(std::move(link)),
          DeclaredSize(declaredSize) {}
    std::string Name;
    char Type = '0';          // '0' file, '1' hard link, '2' symbolic link, '5' directory
    std::string Data;         // a file's bytes
    std::string Link;         // a link's target
    uint64_t DeclaredSize = 0;  // the size field when it is to lie (0: the data's size)
};

inline TTarEntry File(std::string name, std::string data, uint64_t declared = 0) {
    return TTarEntry{std::move(name), '0', std::move(data), "", declared};
}
inline TTarEntry Symlink(std::string name, std::string target) { return TTarEntry{std::move(name), '2', "", std::move(target), 0}; }
inline TTarEntry HardLink(std::string name, std::string target) { return TTarEntry{std::move(name), '1', "", std::move(target), 0}; }
inline TTarEntry Folder(std::string name) { return TTarEntry{std::move(name), '5', "", "", 0}; }

inline void Octal(char* field, size_t width, uint64_t value) {
    std::snprintf(field, width, "%0*llo", int(width - 1), static_cast<unsigned long long>(value));
}

// A ustar archive of Entries, ended by two zero blocks.
inline std::string Tar(const std::vector<TTarEntry>& Entries) {
    std::string out;
    for (const TTarEntry& e : Entries) {
        char h[512] = {};
        std::memcpy(h, e.Name.data(), std::min<size_t>(e.Name.size(), 100));
        Octal(h + 100, 8, e.Type == '5' ? 0755 : 0644);
        Octal(h + 108, 8, 0);
        Octal(h + 116, 8, 0);
        Octal(h + 124, 12, e.DeclaredSize ? e.DeclaredSize : e.Data.size());
        Octal(h + 136, 12, 981173107);
        h[156] = e.Type;
        std::memcpy(h + 157, e.Link.data(), std::min<size_t>(e.Link.size(), 100));
        std::memcpy(h + 257, "ustar", 6);
        std::memcpy(h + 263, "00", 2);
        std::memset(h + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : h) sum += c;
        std::snprintf(h + 148, 8, "%06o", sum);
        out.append(h, sizeof h);
        out += e.Data;
        out.append((512 - e.Data.size() % 512) % 512, '\0');
    }
    out.append(1024, '\0');
    return out;
}

}  // namespace sorvel::test
