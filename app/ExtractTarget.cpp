/*
 * Decides which folder an extraction writes into. ArchiveFolderName derives a folder name from the
 * archive's file name, and HoldsSingleTopFolder scans the open archive to see whether that folder
 * would only wrap another one. ExtractTargetDir combines both answers with the chosen place, and
 * the caption reuses the same name.
 */
#include "app/ExtractTarget.h"

#include "app/FileNames.h"
#include "app/list/ListCells.h"
#include "engine/PasswordCheck.h"
#include "platform/Paths.h"

namespace sorvel {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string ArchiveFolderName(const std::string& archiveFileName) {
    const std::string name = NamePart(archiveFileName);
    const size_t dot = name.rfind('.');
    // A leading dot marks a hidden name, not an extension.
    if (dot == std::string::npos || dot == 0) return name + " (extracted)";
    std::string stem = name.substr(0, dot);
    // A compressed tar's name ends in two extensions ("src.tar.gz"): both go.
    const size_t tar = stem.rfind('.');
    // Example: "src.tar.gz" gives the stem "src.tar", whose ".tar" at index 3 is cut to leave
    // "src". For ".tar.gz" the stem is ".tar", and its dot at 0 is kept.
    if (tar != std::string::npos && tar != 0 && stem.compare(tar, std::string::npos, ".tar") == 0) stem.erase(tar);
    return stem;
}

bool HoldsSingleTopFolder(IArchiveEngine& engine) {
    std::string top;
    bool any = false;
    const int32_t count = engine.ItemCount();
    TArchiveItemInfo item;
    for (int32_t i = 0; i < count; ++i) {
        if (!engine.ItemAt(i, item) || IsPasswordCheckEntry(item.StoredPath, item.FileName)) continue;
        std::string path = item.StoredPath + item.FileName;
        while (!path.empty() && IsSeparator(path.front())) path.erase(0, 1);
        const size_t cut = path.find_first_of("/\\");
        // A file at the top: extracting gives it beside the others, not inside one folder.
        const bool inFolder = cut != std::string::npos && cut + 1 < path.size();
        if (!inFolder && !IsFolderItem(item)) return false;
        const std::string first = path.substr(0, cut);
        if (first.empty()) return false;
        if (any && first != top) return false;
        top = first;
        any = true;
    }
    return any;
}

std::string ExtractTargetDir(TExtractPlace place, const std::string& archiveFileName, const std::string& parentDir,
                             bool singleTopFolder) {
    const std::string parent = IncludeTrailingPathDelimiter(parentDir);
    if (place == TExtractPlace::Here || singleTopFolder) return parent;
    return parent + ArchiveFolderName(archiveFileName) + "/";
}

std::string ExtractToFolderCaption(const std::string& archiveFileName) {
    std::string name;
    // Each "&" is doubled so the name shows literally and does not steal the access key from "r".
    for (const char c : ArchiveFolderName(archiveFileName)) name += c == '&' ? std::string("&&") : std::string(1, c);
    return "Ext&ract to " + name + "/";
}

}  // namespace sorvel
