// Add File(s), Add With Wildcards and dropped files: each fills in the whole engine selection, then
// RunAdd. Items of the same name are replaced; the exclusion masks keep the check entry out.
#include "app/dialogs/AddFilesDialog.h"
#include "app/dialogs/FilesDialogs.h"
#include "app/main/FMain.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <algorithm>

namespace sorvel {

void TFMain::RunAdd(const TEngineSelection& selection) {
    TEngineJob job;
    job.Status = "Adding...";
    job.Call = TEngineCall::Add;
    job.Selection = selection;
    RunEngineJob(job);
}

void TFMain::AddSingleFileCommand() {
    TAddSingleFileData data;
    if (!m_window.ChooseFilesToAdd(data) || data.Files.empty()) return;
    TEngineSelection s;
    s.Masks = data.Files;
    s.Recurse = false;
    s.StorePath = data.StorePathIndex == 1 ? spFullPath : spNoPath;
    // A folder comes with its whole tree, its files stored below its name ("None": relative to the folder
    // that holds it). A named file stays that file alone, also in a recursive search.
    if (std::any_of(data.Files.begin(), data.Files.end(), [](const std::string& f) { return DirectoryExists(f); })) {
        s.BaseDir = ExtractFilePath(ExcludeTrailingPathDelimiter(data.Files.front()));
        s.Recurse = true;
        if (s.StorePath == spNoPath) s.StorePath = spRelativePath;
    }
    RunAdd(s);
}

void TFMain::AddMultipleFilesCommand() {
    TAddFilesData data;
    if (!m_window.ShowAddFilesDialog(data)) return;
    TEngineSelection s;
    s.BaseDir = data.BaseDir;
    s.Masks = MaskLines(data.SearchMasks);
    s.Recurse = data.IncludeSubDirs;
    s.StorePath = StorePathFromIndex(data.StorePathIndex);
    RunAdd(s);
}

void TFMain::FilesDropped(const std::vector<std::string>& paths) {
    if (paths.empty() || !m_commands.Enabled(actAddMultipleFiles)) return;
    const std::optional<TRunningScope> turn = TakeTurn();
    if (!turn) return;
    try {
        TAddFilesData data = DropModeData(paths);
        if (!m_window.ShowAddFilesDialog(data)) return;
        TEngineSelection s;
        s.Masks = MaskLines(data.SearchMasks);
        s.Recurse = false;
        // The store path the dialog shows; "Relative" is relative to the folder the files came from.
        s.StorePath = StorePathFromIndex(data.StorePathIndex);
        s.BaseDir = s.StorePath == spRelativePath ? CommonFolder(s.Masks) : data.BaseDir;
        RunAdd(s);
    } catch (const std::exception& ex) {
        ResetAfterError();
        ShowException(ex);
    }
}

}  // namespace sorvel
