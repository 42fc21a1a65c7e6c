#include "engine/DiskMasks.h"

#include "format/Mask.h"
#include "format/NameCompare.h"
#include "format/StoredNames.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {

bool HasSeparator(std::string_view s) { return s.find_first_of("/\\") != std::string_view::npos; }

// A name without a dot also matches as if it ended in one, as directory searches have always treated
// such names: "*.*" finds README, and "*." finds exactly the names without an extension.
bool MatchesFoundName(std::string_view path, std::string_view mask) {
    if (MaskMatchesName(path, mask)) return true;
    std::string name = ExtractFileName(path);
    return !name.empty() && name.find('.') == std::string::npos && MaskMatchesName(std::string(path) + ".", mask);
}

}  // namespace

TResolvedMask ResolveMask(std::string_view Mask, const std::string& Dir) {
    TResolvedMask r;
    if (Mask.empty()) return r;
    const std::string mask = ToPlatformSeparators(Mask);
    const std::string dir = AbsoluteDirectory(Dir);
    const bool doubleSeparator = mask.size() > 1 && IsPathDelimiter(mask[0]) && IsPathDelimiter(mask[1]);
    if (Mask.front() == '/' || doubleSeparator) {
        r.Path = NormalizePath(mask);
        r.AsGiven = true;
    } else if (Mask.front() == '\\') {
        // Below the directory, as a path that starts at its top.
        r.Path = Mask.size() == 1 ? dir : IncludeTrailingPathDelimiter(dir) + mask.substr(1);
    } else if (mask.find("../") != std::string::npos) {
        r.Path = ExpandFileName(dir, mask);
        r.AsGiven = true;
    } else {
        r.Path = IncludeTrailingPathDelimiter(dir) + mask;
        r.Plain = true;
    }
    return r;
}

bool FileMatchesMask(const std::string& File, std::string_view Mask, bool IsDirectory, const std::string& Base) {
    if (Mask == "*.*") return true;
    // The file is a path of this system ("\\" is part of a name); a mask separates with either.
    std::string file = File;
    std::string mask(Mask);
    if (IsDirectory) {
        file = IncludeTrailingPathDelimiter(file);
        if (!mask.empty() && mask.back() != '*' && mask.back() != '\\') mask = IncludeTrailingPathDelimiter(mask);
    }
    const TResolvedMask r = ResolveMask(mask, Base);
    if (r.Path.empty()) return false;

    if (r.Plain) {
        if (!HasSeparator(mask)) return MatchesFoundName(ExtractFileName(file), ExtractFileName(r.Path));
        // A mask with a directory part names paths below Base: it is matched against the path relative
        // to Base only, so that "tmp/*" keeps to tmp and does not match every file of the tree.
        const std::string base = IncludeTrailingPathDelimiter(AbsoluteDirectory(Base));
        std::string relative = file.compare(0, base.size(), base) == 0 ? file.substr(base.size()) : file;
        return MatchesFoundName(relative, r.Path.substr(base.size()));
    }

    const std::string fileDir = FoldCase(ExtractFilePath(file));
    const std::string maskDir = FoldCase(ExtractFilePath(r.Path));
    if (fileDir != maskDir) {
        // "<dir>/*.*" takes in the whole tree below <dir>.
        return ExtractFileName(r.Path) == "*.*" && fileDir.compare(0, maskDir.size(), maskDir) == 0;
    }
    return MatchesFoundName(file, r.Path);
}

}  // namespace sorvel
