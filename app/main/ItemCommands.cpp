// Extract File(s), Delete File(s), Execute File and dragging rows out of the list: each fills in the
// whole engine selection and runs it. Rows chosen in the list go to the engine as their items' indices;
// the password check entry stays out through the exclusion masks.
#include "app/FileNames.h"
#include "app/dialogs/FilesDialogs.h"
#include "app/StatusTexts.h"
#include "app/main/FMain.h"
#include "platform/DirSearch.h"
#include "platform/FileAttributes.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <algorithm>
#include <map>
#include <optional>

namespace sorvel {

void TFMain::ChooseFiles(const TFileSelection& files, TEngineSelection& selection) {
    selection.Masks = SelectionMasks(files);
    if (files.Choice == TFilesChoice::SelectedFiles) selection.Items = ItemsOfRows(m_window.ListSelectedRows());
}

void TFMain::ExtractFilesCommand() {
    TExtractData data;
    data.OverwriteModeIndex = m_windowState.ExtractOverwriteMode;
    data.UseFolderNames = m_windowState.ExtractFolderNames;
    if (m_window.ListSelectedCount() > 0) data.Files.Choice = TFilesChoice::SelectedFiles;
    if (!m_window.ShowExtractDialog(data)) return;
    m_windowState.ExtractOverwriteMode = data.OverwriteModeIndex;
    m_windowState.ExtractFolderNames = data.UseFolderNames;
    TEngineJob job;
    job.SaysWhatItDid = true;
    job.Status = "Extracting...";
    job.Call = TEngineCall::Extract;
    job.Selection.BaseDir = data.ExtractTo;
    ChooseFiles(data.Files, job.Selection);
    job.Selection.CreateDirs = data.UseFolderNames;
    // Rows chosen in a folder land as that folder shows them, its own path left off.
    if (data.Files.Choice == TFilesChoice::SelectedFiles) job.Selection.StripPath = ShownFolderPath();
    job.Selection.OverwriteMode = OverwriteModeFromIndex(data.OverwriteModeIndex);
    job.Selection.Recurse = true;
    RunEngineJob(job);
}

void TFMain::ExtractBesideCommand(TExtractPlace place) {
    const std::string archive = m_engine->FileName();
    const std::string target =
        ExtractTargetDir(place, archive, DirectoryPart(archive), HoldsSingleTopFolder(*m_engine));
    if (!DirectoryExists(target) && !ForceDirectories(target)) {
        m_window.ShowError("The folder " + target + " cannot be created.");
        return;
    }
    TEngineJob job;
    job.SaysWhatItDid = true;
    job.Status = "Extracting...";
    job.Call = TEngineCall::Extract;
    job.Selection.BaseDir = target;
    if (m_window.ListSelectedCount() > 0) job.Selection.Items = ItemsOfRows(m_window.ListSelectedRows());
    else job.Selection.Masks = {"*.*"};
    job.Selection.CreateDirs = true;
    // Beside the user's own files: nothing of theirs is replaced without the question.
    job.Selection.OverwriteMode = omPrompt;
    job.Selection.Recurse = true;
    RunEngineJob(job);
}

void TFMain::DeleteFilesCommand() {
    TDeleteData data;
    // Without selected rows the user names the files: nothing is chosen for them.
    data.Files.Choice = m_window.ListSelectedCount() > 0 ? TFilesChoice::SelectedFiles : TFilesChoice::Masks;
    if (!m_window.ShowDeleteDialog(data)) return;
    // "All files" is the dialog's first choice: one slip of Enter must not empty the archive.
    if (data.Files.Choice == TFilesChoice::AllFiles &&
        !m_window.AskYesNo("Do you really want to delete all files from the archive?"))
        return;
    TEngineJob job;
    job.Status = "Deleting...";
    job.Call = TEngineCall::Delete;
    ChooseFiles(data.Files, job.Selection);
    job.Selection.Recurse = true;
    RunEngineJob(job);
}

void TFMain::ExecuteFilesCommand() {
    const std::vector<int> rows = m_window.ListSelectedRows();
    if (rows.size() == 1 && m_rows.FolderOfRow(rows[0]) >= 0) {
        OpenFolderOfRow(rows[0]);
        return;
    }
    if (rows.size() != 1) return;
    const std::string file = ExtractForOpening(rows.front());
    if (file.empty()) return;  // skipped or refused: the engine has said why
    if (!m_window.OpenDocument(file))
        m_window.ShowError("There is no program to open " + ExtractFileName(file) + " with.");
}

void TFMain::TestArchiveCommand() {
    TEngineJob job;
    job.Status = "Testing...";
    job.Call = TEngineCall::Test;
    // The test runs as a job, so that it has the busy state, progress, Cancel and the questions.
    TRunResult run;
    const TJobOutcome outcome = RunEngineJob(job, run);
    if (outcome == TJobOutcome::Cancelled) {
        m_window.SetPanelText(TPanel::Status, "Test cancelled");
        return;
    }
    TTestReport report;
    report.DirectoryFinding = SentenceText(m_archiveFinding);
    report.Failed = TestProblems(run);
    report.Summary = TestSummary(size_t(std::max(0, run.Total)), report.Failed.size());
    const bool passed = report.Failed.empty() && m_archiveFinding.empty();
    m_window.SetPanelText(TPanel::Status, passed ? "Test passed: " + report.Summary
                                                 : "Test failed: " + (report.Failed.empty()
                                                                          ? std::string("the archive is damaged or incomplete")
                                                                          : report.Summary));
    m_window.ShowTestResult(report);
}

std::vector<TItemProblem> TFMain::TestProblems(const TRunResult& run) {
    const std::string archive = m_engine->FileName();
    std::vector<TItemProblem> problems;
    for (const TRunProblem& p : run.Failures)
        problems.push_back({p.Name, p.NativeError, ItemFailureReason(archive, p.NativeError, p.Message)});
    for (const std::string& name : run.Skipped) problems.push_back({name, 0, "skipped: no valid password"});
    if (run.Failures.empty() || run.Skipped.empty()) return problems;
    // Both kinds: listed in the archive's order, as the test met them.
    std::map<std::string, int32_t> order;
    TArchiveItemInfo item;
    for (int32_t i = 0; m_engine->ItemAt(i, item); ++i) order.emplace(item.StoredPath + item.FileName, i);
    const auto place = [&order](const TItemProblem& p) {
        const auto it = order.find(p.Name);
        return it == order.end() ? -1 : it->second;
    };
    std::stable_sort(problems.begin(), problems.end(),
                     [&place](const TItemProblem& a, const TItemProblem& b) { return place(a) < place(b); });
    return problems;
}

std::string TFMain::DragBasePath(const std::vector<int>& rows) const {
    if (!m_rows.FlatView()) return ShownFolderPath();
    // The flat view: the deepest folder that holds every row.
    std::optional<std::string> base;
    for (const int row : rows) {
        const std::string path = FolderKey(m_rows.Row(row).Cells[colPath]);
        if (!base) {
            base = path;
            continue;
        }
        size_t same = 0;
        while (same < base->size() && same < path.size() && (*base)[same] == path[same]) ++same;
        const size_t cut = same == 0 ? std::string::npos : base->rfind('/', same - 1);
        base->resize(cut == std::string::npos ? 0 : cut + 1);
    }
    return base.value_or("");
}

std::vector<std::string> TFMain::ExtractForDrag(const std::vector<int>& rows) {
    std::vector<std::string> paths;
    if (rows.empty() || m_privateTempDir.empty() || !m_engine->Active()) return paths;
    const std::optional<TRunningScope> turn = TakeTurn();
    if (!turn) return paths;
    try {
        // A fresh directory per drag, inside the private one: what the desktop copies is exactly what
        // this drag extracted.
        const std::string dir =
            IncludeTrailingPathDelimiter(m_privateTempDir) + "drag" + std::to_string(++m_dragCount) + "/";
        if (!ForceDirectories(dir)) return paths;
        TEngineJob job;
        job.Status = "Extracting...";
        job.Call = TEngineCall::Extract;
        job.Selection.BaseDir = dir;
        job.Selection.Items = ItemsOfRows(rows);
        job.Selection.OverwriteMode = omAlways;
        // The rows as the list shows them, side by side: a folder with what it holds below it.
        job.Selection.CreateDirs = true;
        job.Selection.StripPath = DragBasePath(rows);
        job.Selection.Recurse = true;
        if (RunEngineJob(job) == TJobOutcome::Cancelled) return paths;
        for (const auto& entry : ListDirectory(dir, faSpecialFiles)) paths.push_back(dir + entry.Name);
    } catch (const std::exception& ex) {
        ResetAfterError();
        ShowException(ex);
        paths.clear();
    }
    return paths;
}

}  // namespace sorvel
