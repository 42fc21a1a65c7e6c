// The masks of the disk search: where a mask points (ResolveMask) and whether a found path matches an
// exclusion or no-compression mask (FileMatchesMask). Pure string work on absolute paths.
#pragma once
#include <string>
#include <string_view>

namespace sorvel {

struct TResolvedMask {
    std::string Path;      // the absolute path searched, "/" separators; "" for an empty mask
    bool Plain = false;    // the mask is a name or a relative path below the directory
    bool AsGiven = false;  // the mask named its path itself (absolute, or climbing with "..")
};

// Mask resolved against Dir (absolute): a mask beginning with "/" is absolute, one beginning with a single
// "\" lies below Dir ("\" alone is Dir itself), "\\" begins an absolute path, a mask with ".." segments
// is taken against Dir as it stands, anything else is plain and lies below Dir. Both separators are
// accepted; ":" is an ordinary character.
TResolvedMask ResolveMask(std::string_view Mask, const std::string& Dir);

// Whether File (absolute; a directory's path ends with "/") matches Mask, the relative masks being taken
// against Base (the absolute base directory). "*.*" matches everything. A plain mask without a separator
// matches the name part of File; a plain mask with a directory part matches File's path relative to Base.
// Any other mask matches File in the mask's own directory, and "<dir>/*.*" everything below that
// directory. Letters compare without regard to ASCII case. Throws the invalid-mask error of TMask.
bool FileMatchesMask(const std::string& File, std::string_view Mask, bool IsDirectory, const std::string& Base);

}  // namespace sorvel
