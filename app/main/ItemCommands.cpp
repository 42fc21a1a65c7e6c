// Extract File(s), Delete File(s) and Execute File: engine selection and target settings, then the
// engine's ExtractFiles or DeleteFiles. The password check entry stays out through the exclusion masks.
#include "app/dialogs/FilesDialogs.h"
#include "app/main/FMain.h"
#include "platform/Paths.h"

namespace sorvel {

void TFMain::ExtractFilesCommand() {
    TExtractData data;
    if (m_window.ListSelectedCount() > 0) data.Files.Choice = TFilesChoice::SelectedFiles;
    if (!m_window.ShowExtractDialog(data)) return;
    SetBusy(true);
    m_window.SetPanelText(TPanel::Status, "Extracting...");
    IArchiveEngine& e = *m_engine;
    e.SetBaseDir(data.ExtractTo);
    e.SetFileMasks(SelectionMasks(data.Files, m_window.ListSelectedRows()));
    e.Options().SetCreateDirs(data.UseFolderNames);
    e.Options().SetOverwriteMode(OverwriteModeFromIndex(data.OverwriteModeIndex));
    e.Options().SetRecurse(true);
    m_window.ProcessEvents();
    e.ExtractFiles();
    m_window.ProcessEvents();
    m_window.SetPanelText(TPanel::Status, "");
    m_window.SetProgress(0);
    SetBusy(false);
}

void TFMain::DeleteFilesCommand() {
    TDeleteData data;
    if (m_window.ListSelectedCount() > 0) data.Files.Choice = TFilesChoice::SelectedFiles;
    if (!m_window.ShowDeleteDialog(data)) return;
    SetBusy(true);
    m_window.SetPanelText(TPanel::Status, "Deleting...");
    IArchiveEngine& e = *m_engine;
    e.SetFileMasks(SelectionMasks(data.Files, m_window.ListSelectedRows()));
    e.Options().SetRecurse(true);
    m_window.ProcessEvents();
    e.DeleteFiles();
    m_window.ProcessEvents();
    m_window.SetPanelText(TPanel::Status, "");
    m_window.SetProgress(0);
    RefreshList();
    SetBusy(false);
}

void TFMain::ExecuteFilesCommand() {
    const std::vector<TListRow> rows = m_window.ListSelectedRows();
    if (rows.size() != 1 || m_privateTempDir.empty()) return;
    SetBusy(true);
    m_window.SetPanelText(TPanel::Status, "Executing...");
    // The private temporary directory: nobody else can plant or read the copy there, and it goes when
    // the program ends.
    IArchiveEngine& e = *m_engine;
    e.SetBaseDir(m_privateTempDir);
    e.Options().SetOverwriteMode(omAlways);
    e.Options().SetCreateDirs(false);
    e.SetFileMasks({RowMask(rows.front())});
    m_window.ProcessEvents();
    e.ExtractFiles();
    m_window.ProcessEvents();
    m_window.SetPanelText(TPanel::Status, "");
    m_window.SetProgress(0);
    m_window.OpenDocument(IncludeTrailingPathDelimiter(m_privateTempDir) + RowMaskName(rows.front()));
    SetBusy(false);
}

}  // namespace sorvel
