// The Add With Wildcards dialog's fields and rules, the store-path choices of both add dialogs, and the
// result of the Add File(s) file dialog.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/FieldError.h"
#include "format/Types.h"

namespace sorvel {

struct TAddFilesData {
    std::string BaseDir;
    std::string SearchMasks;  // lines separated by "\n"
    bool IncludeSubDirs = false;
    int StorePathIndex = 0;   // "None"
    // Files dropped on the list: the base directory and the subdirectory switch are disabled, and only
    // the masks are checked.
    bool DropMode = false;
};

// The files chosen in the Add File(s) dialog (full paths) and its store-path index.
struct TAddSingleFileData {
    std::vector<std::string> Files;  // full paths of files, or of folders (each taken with its whole tree)
    int StorePathIndex = 0;  // the index the user last chose, "None" when never changed
};

enum class TAddFilesField { BaseDir, SearchMasks };

// "None", "Absolute" and, for Add With Wildcards only, "Relative".
const std::vector<std::string>& StorePathNames(bool withRelative);
TDZVStorePathMode StorePathFromIndex(int index);
// The index of a store-path name ("None" for a name not in the list, as a template file may hold).
int StorePathIndex(const std::string& name);

// The first failing check, or nothing when the dialog may close with OK.
std::optional<TFieldError<TAddFilesField>> CheckAddFiles(const TAddFilesData& data);

// The deepest folder that holds every path (with a trailing "/"); "/" when they share none.
std::string CommonFolder(const std::vector<std::string>& paths);

// The dialog in drop mode, its masks one dropped path per line, in the order given and uncut.
TAddFilesData DropModeData(const std::vector<std::string>& droppedPaths);

}  // namespace sorvel
