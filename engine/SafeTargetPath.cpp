/*
 * Stored names become path segments that stay inside the extraction target, link text is tested
 * for an absolute path, and segments are joined back into a relative path.
 */
#include "engine/SafeTargetPath.h"

#include "platform/Paths.h"

namespace sorvel {

std::optional<std::vector<std::string>> SafeNameSegments(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    if (!name.empty() && IsPathDelimiter(name.front())) return std::nullopt;
    std::vector<std::string> segments;
    size_t start = 0;
    // The bound is <= so the text after the last separator is read too. Example: "a//b/" reads
    // "a", "", "b" and "", and keeps only a and b.
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsPathDelimiter(name[end])) ++end;
        std::string_view segment = name.substr(start, end - start);
        if (segment == "..") return std::nullopt;
        if (!segment.empty() && segment != ".") {
            // The check comes before the push, so the 257th kept segment is refused.
            if (segments.size() == kMostNameLevels) return std::nullopt;
            segments.emplace_back(segment);
        }
        start = end + 1;
    }
    return segments;
}

bool IsAbsoluteLinkText(std::string_view Text) {
    return !Text.empty() && Text.front() == '/' && Text.find('\0') == std::string_view::npos;
}

std::string JoinSegments(const std::vector<std::string>& segments, size_t count) {
    std::string path;
    // A count beyond the segments is capped; a count of 0 gives "". Segments are joined by
    // PathDelim.
    for (size_t i = 0; i < count && i < segments.size(); ++i) {
        if (i > 0) path += PathDelim;
        path += segments[i];
    }
    return path;
}

}  // namespace sorvel
