#include "engine/SafeTargetPath.h"

#include "platform/Paths.h"

namespace sorvel {

std::optional<std::vector<std::string>> SafeNameSegments(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    if (!name.empty() && IsPathDelimiter(name.front())) return std::nullopt;
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsPathDelimiter(name[end])) ++end;
        std::string_view segment = name.substr(start, end - start);
        if (segment == "..") return std::nullopt;
        if (!segment.empty() && segment != ".") segments.emplace_back(segment);
        start = end + 1;
    }
    return segments;
}

bool LinkStaysInside(const std::vector<std::string>& LinkSegments, std::string_view Text) {
    if (Text.empty() || Text.front() == '/' || Text.find('\0') != std::string_view::npos) return false;
    // Only "/" separates in a link's text: the system reads it, not the archive's rules.
    size_t depth = LinkSegments.empty() ? 0 : LinkSegments.size() - 1;
    size_t start = 0;
    while (start <= Text.size()) {
        size_t end = Text.find('/', start);
        if (end == std::string_view::npos) end = Text.size();
        const std::string_view part = Text.substr(start, end - start);
        if (part == "..") {
            if (depth == 0) return false;
            --depth;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

bool IsAbsoluteLinkText(std::string_view Text) {
    return !Text.empty() && Text.front() == '/' && Text.find('\0') == std::string_view::npos;
}

std::string JoinSegments(const std::vector<std::string>& segments, size_t count) {
    std::string path;
    for (size_t i = 0; i < count && i < segments.size(); ++i) {
        if (i > 0) path += PathDelim;
        path += segments[i];
    }
    return path;
}

}  // namespace sorvel
