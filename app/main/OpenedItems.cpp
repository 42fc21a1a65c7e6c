// Items opened from the archive with a program of the desktop (Execute, Open With), and the offer to
// store a changed copy back; and the Archive Properties window.
#include "app/desktop/DesktopApps.h"
#include "app/main/FMain.h"
#include "engine/SplitVolumes.h"
#include "engine/VisibleName.h"
#include "platform/DirSearch.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel {
// Says why the open archive may not be changed, or returns an empty string when it may. A refusal
// already stored in m_writeRefusal wins; otherwise an open split-volume archive is refused.
// CheckOpenedItems asks this before it offers to store a changed copy.
std::string TFMain::ChangeRefusal() const {
    if (!m_writeRefusal.empty()) return m_writeRefusal;
    if (m_engine->Active() && RecognizeSplitVolume(m_engine->FileName()).IsVolume)
        return "it is a split archive, whose volumes cannot be changed";
    return {};
}

// Extracts one item into a new private folder and returns the extracted file's full path. It
// returns an empty string when there is no private temp directory, the row is a folder, the item
// cannot be found, the job is cancelled, or the result is missing or a symbolic link. On success
// it records the copy in m_opened, which CheckOpenedItems later compares against.
std::string TFMain::ExtractForOpening(int row) {
    if (m_privateTempDir.empty() || m_rows.FolderOfRow(row) >= 0) return {};
    const int32_t index = m_rows.ItemIndex(row);
    TArchiveItemInfo item;
    if (index < 0 || !m_engine->ItemAt(index, item)) return {};
    // A private folder of its own, so that a copy still open in a program is never overwritten by the
    // next one, and nobody else can plant or read it there; the stored path keeps the item's place, so
    // that a changed copy goes back under its own name.
    const std::string root = IncludeTrailingPathDelimiter(m_privateTempDir) + "open" + std::to_string(++m_openCount) + "/";
    if (!ForceDirectories(root)) return {};
    TEngineJob job;
    job.Status = "Executing...";
    job.Call = TEngineCall::Extract;
    job.Selection.BaseDir = root;
    job.Selection.Items = std::vector<int32_t>{index};
    job.Selection.OverwriteMode = omAlways;
    job.Selection.CreateDirs = true;
    job.Selection.Recurse = true;
    // Only a cancel stops here. Any other outcome goes on to the lookup below, which finds nothing
    // if the engine skipped the item.
    if (RunEngineJob(job) == TJobOutcome::Cancelled) return {};
    const std::string stored = FolderKey(item.StoredPath) + item.FileName;
    const std::string file = root + stored;
    const std::optional<TSearchEntry> entry = LookUpEntry(file, TLinkHandling::KeepLinks);
    // KeepLinks makes the entry describe a link itself rather than its target, so an item
    // extracted as a link is never handed to a program.
    if (!entry || entry->IsSymbolicLink) return {};
    // Size, modification time and inode are the snapshot that CheckOpenedItems compares to decide
    // whether the copy was changed.
    m_opened.push_back({m_engine->FileName(), root, stored, entry->Size, entry->ModTime, entry->Inode});
    return file;
}

void TFMain::OpenWithCommand() {
    const std::vector<int> rows = m_window.ListSelectedRows();
    if (rows.size() != 1 || m_rows.FolderOfRow(rows[0]) >= 0) return;
    const std::string name = m_rows.Row(rows[0]).Cells[colName];
    TXdgPlaces places;
    places.ConfigHome = m_env.ConfigHome;
    places.ConfigDirs = m_env.ConfigDirs;
    places.DataHome = m_env.DataHome;
    places.DataDirs = m_env.DataDirs;
    places.CurrentDesktops = m_env.CurrentDesktops;
    const std::vector<TDesktopApp> apps = ApplicationsFor(
        places, m_window.MimeTypesOf(name), [this](const std::string& program) { return m_window.ProgramExists(program); });
    TOpenWithData data;
    data.ItemName = name;
    for (const TDesktopApp& app : apps) {
        data.Applications.push_back(app.Name);
        data.Icons.push_back(app.Icon);
    }
    data.Chosen = apps.empty() ? -1 : 0;
    // The item is extracted only after the dialog is accepted, so cancelling the dialog leaves
    // nothing behind.
    if (!m_window.ShowOpenWithDialog(data)) return;
    const std::string file = ExtractForOpening(rows[0]);
    if (file.empty()) return;
    // Any non-blank typed command wins over the chosen application. For example, "  " counts as
    // not typed, but " gimp" counts as typed.
    const bool typed = data.Command.find_first_not_of(" \t") != std::string::npos;
    const std::optional<std::vector<std::string>> command =
        typed ? TypedCommandForFile(data.Command, file) : CommandForFile(apps[size_t(data.Chosen)], file);
    if (!command) {
        m_window.ShowError("The command cannot be read: a quote is not closed.");
        return;
    }
    // The terminal flag comes only from a listed application; a typed command always starts
    // without one.
    const bool terminal = !typed && apps[size_t(data.Chosen)].Terminal;
    if (!m_window.StartProgram(*command, terminal)) m_window.ShowError("Cannot start " + command->front() + ".");
}

// Runs through every recorded copy of the archive that is open now. Copies from other archives
// stay in the list untouched. For each changed copy it tells the user the change cannot be stored,
// or asks whether to store it back.
void TFMain::CheckOpenedItems() {
    if (m_opened.empty()) return;
    const std::optional<TRunningScope> turn = TakeTurn();
    if (!turn) return;
    try {
        for (size_t i = 0; i < m_opened.size(); ++i) {
            TOpenedItem& opened = m_opened[i];
            if (!m_engine->Active() || opened.Archive != m_engine->FileName()) continue;
            const std::optional<TSearchEntry> entry = LookUpEntry(opened.Root + opened.StoredName, TLinkHandling::KeepLinks);
            // Gone, or replaced by something that is no file: nothing to store.
            if (!entry || entry->IsSymbolicLink || (entry->Attr & 0x10)) continue;
            // All three values equal means the copy is unchanged since it was extracted or last
            // noticed.
            if (entry->Size == opened.Size && entry->ModTime == opened.ModTime && entry->Inode == opened.Inode) continue;
            // The snapshot is taken before asking, so a declined change is not asked about again
            // until the file changes once more.
            opened.Size = entry->Size;
            opened.ModTime = entry->ModTime;
            opened.Inode = entry->Inode;
            if (const std::string refusal = ChangeRefusal(); !refusal.empty()) {
                m_window.ShowInformation("\"" + opened.StoredName + "\" was changed, but this archive cannot be changed: " +
                                         refusal + ".\n\nThe changed copy stays in " + opened.Root + opened.StoredName +
                                         " until the program ends.");
                continue;
            }
            if (!m_window.AskYesNo("\"" + opened.StoredName + "\" has been changed since it was opened.\n\nUpdate " +
                                   opened.StoredName + " in the archive?"))
                continue;
            TEngineJob job;
            job.Status = "Updating...";
            job.Call = TEngineCall::Add;
            job.SaysWhatItDid = true;
            // The copy is added from its private root with a relative path, so it lands under its
            // own stored name. Recurse is off, so only that one file is taken.
            job.Selection.BaseDir = opened.Root;
            job.Selection.Masks = {opened.StoredName};
            job.Selection.Recurse = false;
            job.Selection.StorePath = spRelativePath;
            job.Selection.OverwriteMode = omAlways;  // the item's new bytes take its place
            RunEngineJob(job);
        }
    } catch (const std::exception& e) {
        // A failure ends the whole pass; the copies not yet checked wait for the next call.
        ResetAfterError();
        ShowException(e);
    }
}

void TFMain::PropertiesCommand() {
    if (!m_engine->Active()) return;
    m_window.ShowProperties(ArchiveFactLines(m_engine->Facts(), VisibleName, VisibleName));
}

}  // namespace sorvel
