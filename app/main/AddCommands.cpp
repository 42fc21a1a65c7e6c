// Add File(s), Add With Wildcards and dropped files: the engine's add parameters, then RunAdd. The
// overwrite mode is left as the last extract set it; the exclusion masks keep the check entry out.
#include "app/dialogs/AddFilesDialog.h"
#include "app/dialogs/FilesDialogs.h"
#include "app/main/FMain.h"

namespace sorvel {

void TFMain::RunAdd() {
    SetBusy(true);
    m_window.SetPanelText(TPanel::Status, "Adding...");
    m_window.ProcessEvents();
    m_engine->AddFiles();
    RefreshList();
    m_window.SetPanelText(TPanel::Status, "");
    m_window.SetProgress(0);
    SetBusy(false);
}

void TFMain::AddSingleFileCommand() {
    TAddSingleFileData data;
    if (!m_window.ChooseFilesToAdd(data) || data.Files.empty()) return;
    IArchiveEngine& e = *m_engine;
    e.SetFileMasks(data.Files);
    e.SetBaseDir("");
    e.Options().SetRecurse(false);
    e.Options().SetStorePath(data.StorePathIndex == 1 ? spFullPath : spNoPath);
    RunAdd();
}

void TFMain::AddMultipleFilesCommand() {
    TAddFilesData data;
    if (!m_window.ShowAddFilesDialog(data)) return;
    IArchiveEngine& e = *m_engine;
    e.SetBaseDir(data.BaseDir);
    e.SetFileMasks(MaskLines(data.SearchMasks));
    e.Options().SetRecurse(data.IncludeSubDirs);
    e.Options().SetStorePath(StorePathFromIndex(data.StorePathIndex));
    RunAdd();
}

void TFMain::FilesDropped(const std::vector<std::string>& paths) {
    if (paths.empty() || m_running || m_busy || !m_commands.Enabled(actAddMultipleFiles)) return;
    m_running = true;
    struct TRunning {
        bool& flag;
        ~TRunning() { flag = false; }
    } running{m_running};
    try {
        TAddFilesData data = DropModeData(paths);
        if (!m_window.ShowAddFilesDialog(data)) return;
        IArchiveEngine& e = *m_engine;
        e.SetBaseDir(data.BaseDir);
        e.SetFileMasks(MaskLines(data.SearchMasks));
        e.Options().SetRecurse(false);
        e.Options().SetStorePath(spFullPath);
        RunAdd();
    } catch (const std::exception& ex) {
        ResetAfterError();
        ShowException(ex);
    }
}

}  // namespace sorvel
