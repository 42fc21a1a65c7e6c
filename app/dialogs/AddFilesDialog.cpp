/*
 * Maps the store-path choice between names, list indices and modes, checks the Add With Wildcards
 * fields, and derives the common folder of several paths and the dialog's drop-mode contents.
 * "None" and "Absolute" have the same indices in both name lists, so one index serves both
 * dialogs.
 */
#include "app/dialogs/AddFilesDialog.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"

namespace sorvel {

const std::vector<std::string>& StorePathNames(bool withRelative) {
    static const std::vector<std::string> two{"None", "Absolute"};
    static const std::vector<std::string> three{"None", "Absolute", "Relative"};
    return withRelative ? three : two;
}

// Indices outside 1 and 2 fall back to spNoPath.
TDZVStorePathMode StorePathFromIndex(int index) {
    switch (index) {
        case 1: return spFullPath;
        case 2: return spRelativePath;
        default: return spNoPath;
    }
}

// The comparison ignores ASCII case: "relative" gives 2, and an unknown name gives 0.
int StorePathIndex(const std::string& name) {
    const std::vector<std::string>& names = StorePathNames(true);
    for (size_t i = 0; i < names.size(); ++i)
        if (AsciiLowerCase(names[i]) == AsciiLowerCase(name)) return int(i);
    return 0;
}

std::optional<TFieldError<TAddFilesField>> CheckAddFiles(const TAddFilesData& data) {
    using F = TAddFilesField;
    // In drop mode the base directory is disabled, so only the masks are checked.
    if (!data.DropMode) {
        if (data.BaseDir.empty()) return TFieldError<F>{"Specify the base directory!", F::BaseDir};
        if (!DirectoryExists(data.BaseDir)) return TFieldError<F>{"Invalid base directory!", F::BaseDir};
    }
    // Masks made only of blanks and line breaks count as none.
    if (data.SearchMasks.find_first_not_of(" \t\r\n") == std::string::npos)
        return TFieldError<F>{"No search criteria defined!", F::SearchMasks};
    return std::nullopt;
}

std::string CommonFolder(const std::vector<std::string>& paths) {
    std::string common;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string folder = ExtractFilePath(paths[i]);  // with its trailing "/"
        if (i == 0) {
            common = folder;
            continue;
        }
        // The shared prefix is counted in characters and may stop inside a name: "/a/bc/" and
        // "/a/bd/" give "/a/b", which is cut back below to "/a/".
        size_t same = 0;
        while (same < common.size() && same < folder.size() && common[same] == folder[same]) ++same;
        common.resize(same);
    }
    // Back to a whole folder name.
    const size_t slash = common.rfind('/');
    // With no slash left (no paths, or relative names with nothing in common) the answer is "/".
    return slash == std::string::npos ? std::string("/") : common.substr(0, slash + 1);
}

TAddFilesData DropModeData(const std::vector<std::string>& droppedPaths) {
    TAddFilesData d;
    d.DropMode = true;
    // Whole paths: a path cut short would name another file, or none.
    for (size_t i = 0; i < droppedPaths.size(); ++i) d.SearchMasks += (i ? "\n" : "") + droppedPaths[i];
    return d;
}

}  // namespace sorvel
