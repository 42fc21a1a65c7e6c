// Pure string rules; existence checks belong to the dialogs that use them.
#include "app/FileNames.h"

#include <cstring>

namespace sorvel {

bool IsValidFileName(const std::string& name) {
    bool hasContent = false;
    for (unsigned char c : name)
        if (c > ' ') hasContent = true;
    if (!hasContent) return false;
    for (unsigned char c : name) {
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
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && name.compare(dot, std::string::npos, ".kvx") == 0) return path;
    return path + ".kvx";
}

}  // namespace sorvel
