#include "cli/CliArchiver.h"

namespace sorvel::cli {

std::vector<int32_t> TCliArchiver::SelectedItems() {
    std::vector<int32_t> selected;
    // No directory manager means no open archive, so nothing is selected.
    if (!DirManager()) return selected;
    MarkItemsByMasks();
    const TDZVDirArray& directory = DirManager()->Directory();
    for (int32_t i = 0; i < directory.Count(); ++i)
        if (directory.ItemPtr(i).Marked) selected.push_back(i);
    return selected;
}

std::vector<int32_t> TCliArchiver::SelectByPaths(const std::vector<std::string>& Paths,
                                                 std::vector<std::string>& Unmatched) {
    std::vector<std::string> masks;
    for (const std::string& path : Paths) {
        std::vector<std::string> own = {path};
        // "docs" or "docs/" takes docs/ and all below it, as other archivers do; a mask stays as it is.
        if (path.find_first_of("*?") == std::string::npos) {
            std::string bare = path;
            while (bare.size() > 1 && (bare.back() == '/' || bare.back() == '\\')) bare.pop_back();
            own = {bare, bare + "/*"};
        }
        // The masks are set one path at a time so that each path can be tested for matches on its
        // own.
        SetFileMasks(own);
        if (SelectedItems().empty()) Unmatched.push_back(path);
        masks.insert(masks.end(), own.begin(), own.end());
    }
    // This leaves FileMasks holding the union of all the masks, or "*.*" when no paths were given,
    // for the verb that runs next.
    SetFileMasks(masks.empty() ? std::vector<std::string>{"*.*"} : masks);
    return SelectedItems();
}

}  // namespace sorvel::cli
