// Pure string rules; existence checks belong to the dialogs that use them.
#include "app/FileNames.h"

#include <cstring>

namespace sorvel {

namespace {

// The length of the well-formed UTF-8 sequence that starts at name[at], or 0 when there is none
// (overlong forms, surrogates and values beyond U+10FFFF are not well-formed).
size_t Utf8SequenceLength(const std::string& name, size_t at) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(name[k]); };
    const unsigned char c = byte(at);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Lead bytes 0x80 to 0xC1 and above 0xF4 fall to the else; low and high narrow the second
    // byte: at least 0xA0 after 0xE0, at most 0x9F after 0xED, at least 0x90 after 0xF0, at most
    // 0x8F after 0xF4.
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string gives 0 before any byte past the end is read.
    if (at + length > name.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(at + k) < 0x80 || byte(at + k) > 0xBF) return 0;
    return length;
}

}  // namespace

bool IsValidFileName(const std::string& name) {
    bool hasContent = false;
    // Bytes at or below ' ' do not count as content, while any byte of 0x80 or more does, so a
    // name of blanks and control characters alone is rejected.
    for (unsigned char c : name)
        if (c > ' ') hasContent = true;
    if (!hasContent) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80) {
            // Letters beyond ASCII are ordinary in file names here: any well-formed UTF-8 character
            // except the C1 controls.
            const size_t length = Utf8SequenceLength(name, i);
            if (length == 0) return false;
            // 0xC2 followed by 0x80 to 0x9F encodes U+0080 to U+009F, the C1 controls; length is
            // at least 2 here, so name[i + 1] exists.
            if (c == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0) return false;
            // Skips the continuation bytes; the loop's ++i then lands on the next character's
            // first byte.
            i += length - 1;
            continue;
        }
        const bool ok = c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c != 0 && std::strchr("#$%&()+-._", c) != nullptr);
        if (!ok) return false;
    }
    return true;
}

std::string DirectoryPart(const std::string& path) {
    const auto pos = path.find_last_of("/\\");
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string NamePart(const std::string& path) {
    const auto pos = path.find_last_of("/\\");
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string WithArchiveExtension(const std::string& path) {
    if (path.empty()) return path;
    const std::string name = NamePart(path);
    // Only the name part is searched, so a dot in a folder name does not count: "dir.kvx/a"
    // becomes "dir.kvx/a.kvx", while a name of just ".kvx" is kept.
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && name.compare(dot, std::string::npos, ".kvx") == 0) return path;
    return path + ".kvx";
}

}  // namespace sorvel

namespace sorvel {

std::string KeepBothName(const std::string& path, const std::function<bool(const std::string&)>& taken) {
    const std::string dir = DirectoryPart(path);
    const std::string name = NamePart(path);
    const size_t dot = name.rfind('.');
    // dot > 0 keeps a name whose only dot is its first character whole: "/d/.profile" gives
    // "/d/.profile (2)", while "/d/a.tar.gz" gives "/d/a.tar (2).gz".
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    // The loop has no bound, so taken must turn false for some candidate.
    for (unsigned n = 2;; ++n) {
        const std::string candidate = dir + stem + " (" + std::to_string(n) + ")" + extension;
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace sorvel
