#include "app/dialogs/AddFilesDialog.h"

#include "platform/Files.h"

namespace sorvel {

const std::vector<std::string>& StorePathNames(bool withRelative) {
    static const std::vector<std::string> two{"None", "Absolute"};
    static const std::vector<std::string> three{"None", "Absolute", "Relative"};
    return withRelative ? three : two;
}

TDZVStorePathMode StorePathFromIndex(int index) {
    switch (index) {
        case 1: return spFullPath;
        case 2: return spRelativePath;
        default: return spNoPath;
    }
}

std::optional<TFieldError<TAddFilesField>> CheckAddFiles(const TAddFilesData& data) {
    using F = TAddFilesField;
    if (!data.DropMode) {
        if (data.BaseDir.empty()) return TFieldError<F>{"Specify the base directory!", F::BaseDir};
        if (!DirectoryExists(data.BaseDir)) return TFieldError<F>{"Invalid base directory!", F::BaseDir};
    }
    if (data.SearchMasks.find_first_not_of(" \t\r\n") == std::string::npos)
        return TFieldError<F>{"No search criteria defined!", F::SearchMasks};
    return std::nullopt;
}

TAddFilesData DropModeData(const std::vector<std::string>& droppedPaths) {
    TAddFilesData d;
    d.DropMode = true;
    // Whole paths: a path cut short would name another file, or none.
    for (size_t i = 0; i < droppedPaths.size(); ++i) d.SearchMasks += (i ? "\n" : "") + droppedPaths[i];
    return d;
}

}  // namespace sorvel
