// TFMain: the main window's logic. It owns the engine for the whole run, keeps the settings, the
// directories, the sort state and the icon cache, and runs every command against the window layer.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/ArchiveEngine.h"
#include "app/ArchiveTag.h"
#include "app/Commands.h"
#include "app/ExtractTarget.h"
#include "app/JobQuestions.h"
#include "app/JobReport.h"
#include "app/ProgressPacing.h"
#include "app/WindowLayer.h"
#include "app/WindowState.h"
#include "app/dialogs/FilesDialogs.h"
#include "app/list/ContentsRows.h"
#include "app/templates/TemplateFile.h"

namespace sorvel {

// Marks a command as running for the time of a scope, so that a second one started from within (a drop, a
// nested event) is turned away, whatever way the first one ends.
class TRunningScope {
public:
    explicit TRunningScope(bool& running) : m_running(running) { m_running = true; }
    ~TRunningScope() { m_running = false; }
    TRunningScope(const TRunningScope&) = delete;
    TRunningScope& operator=(const TRunningScope&) = delete;

private:
    bool& m_running;
};

enum class TLanguage { English, German, Neither };

// Every engine option an engine command depends on. Each command fills in all of them, and the runner
// makes the request of the engine's verb from them, so that nothing is inherited from the command that
// ran before it.
struct TEngineSelection {
    std::string BaseDir;
    std::vector<std::string> Masks;
    // Items chosen in the list, by their index in the engine's directory: they take the place of the masks.
    std::optional<std::vector<int32_t>> Items;
    bool Recurse = true;
    TDZVStorePathMode StorePath = spFullPath;
    TDZVOverwriteMode OverwriteMode = omAlways;
    bool CreateDirs = true;
    // With CreateDirs: the folder path ("docs/", "/" separators) left off the front of the stored names,
    // so that items taken from a folder of the folder view land as that folder shows them.
    std::string StripPath;
};

enum class TEngineCall { Create, Open, Add, Extract, Delete, Test };

// The archive a Create or Open job works on. Create uses every field; Open takes FileName and starts with
// an empty password (the password is asked for when the archive has a check entry, the algorithms come
// from its tag).
struct TArchiveChoice {
    std::string FileName;
    TDZVCompressionAlgorithm Compression = caZLIB;
    TDZVCompressionLevel Level = clFastest;
    TDZVCryptoAlgorithm Crypto = caBlowfish;
    std::string Password;
    bool Zip = false;  // Create: a standard ZIP archive instead of a tagged .kvx
};

// One engine command as the runner carries it out: busy state, status text, progress with the current
// file, the engine call, cancellation and errors. A Test tests every item.
struct TEngineJob {
    std::string Status;  // "Adding..."
    TEngineCall Call = TEngineCall::Add;
    TEngineSelection Selection;
    TArchiveChoice Archive;  // Create and Open
    // The status tells what the command did when it ends (Extract File(s) and the add commands); what
    // failed is told whatever this says.
    bool SaysWhatItDid = false;
};

// Refused: an Open whose password was not given or was wrong (the archive is still open).
enum class TJobOutcome { Done, Cancelled, Refused };

// The Create job of New Archive and Execute Template, from the texts of their dialogs.
TEngineJob NewArchiveJob(const std::string& fileName, const std::string& compression, const std::string& level,
                         const std::string& encryption, const std::string& password, bool zip = false);

class TFMain {
public:
    // The engine is configured with the application's settings at once; nothing else happens until
    // StartUp.
    TFMain(IWindowLayer& window, std::unique_ptr<IArchiveEngine> engine, TAppEnvironment environment);
    ~TFMain();
    TFMain(const TFMain&) = delete;
    TFMain& operator=(const TFMain&) = delete;

    // The start-up sequence: command states, settings, directories, template list, file association.
    void StartUp();
    // When the main window is shown: the first time, an existing file named by the first argument is
    // opened.
    void Shown();
    // Runs a command when it is enabled and no other command is running; an error that escapes it is
    // shown with its own text.
    void Run(TAppCommand command);
    // The end of the program: writes the settings and removes the private temporary directory.
    void Shutdown();

    // A dialog's Help button: the current help file at the dialog's context.
    void DialogHelp(int context);

    // Contents-list events.
    void HeaderClicked(int column);
    void DoubleClicked();
    // Files dropped on the contents list while drops are accepted: the wildcard dialog in drop mode.
    void FilesDropped(const std::vector<std::string>& paths);
    // The add sequence shared by the three ways of adding.
    void RunAdd(const TEngineSelection& selection);
    // Runs an engine command: busy state, status with the current file and percentage, the engine's verb
    // with the request made from the selection (for Create and Open the archive choice applied to the
    // engine instead), the list refreshed after a change, and what failed told from the run's result.
    // Esc or Cancel stops it; the status then says what became of the archive (a cancelled Create leaves
    // no file). Errors are raised to the caller after the window is back at rest. The second form gives
    // the run's result (empty for Create and Open).
    TJobOutcome RunEngineJob(const TEngineJob& job);
    TJobOutcome RunEngineJob(const TEngineJob& job, TRunResult& result);
    // A recent archive of the File menu, by its place in the list.
    void OpenRecentArchive(size_t index);
    // Dragging rows out of the list: the rows are extracted into a fresh private directory and their
    // paths returned for the desktop to copy (empty when nothing could be extracted).
    std::vector<std::string> ExtractForDrag(const std::vector<int>& rows);
    // The folder path the dragged rows are taken relative to: the folder shown, or in the flat view the
    // deepest folder holding every row.
    std::string DragBasePath(const std::vector<int>& rows) const;

    // Browsing the contents list (app/main/Browsing.cpp): a folder row opens, Up and the path bar's
    // folders (by their place from the top, 0 being the archive itself) go back, the flat view shows every
    // item, the filter narrows the rows. Nothing happens while a command runs.
    void OpenFolderOfRow(int row);
    void GoUp();
    void GoToPathLevel(size_t level);
    void SetFlatView(bool flat);
    void SetFilter(const std::string& text);

    // An item opened from the archive (Execute, Open With) whose copy has been changed since is offered
    // back: "Update ... in the archive?" and, on Yes, stored again through the normal commit. The window
    // asks when it is brought to the front and from time to time; nothing happens while a command runs.
    void CheckOpenedItems();

    // Operations used by the commands (public for the window layer and tests).
    void OpenArchiveFile(const std::string& fileName);
    bool AskPassword(const std::string& caption, std::string& password);
    // Something the user should know about the archive being opened (a damaged directory).
    void ShowNotice(const std::string& text);
    void RefreshList();
    int GetFileIconIndex(const std::string& name);
    int GetFolderIconIndex();
    void LoadTemplateList();
    void AssociateFileType();

    // State, for the window layer and tests.
    bool CommandEnabled(TAppCommand c) const { return m_commands.Enabled(c); }
    bool Busy() const { return m_busy; }
    // The window's one turn at a time: nothing while a command or an engine job runs (a drop, a click or a
    // nested event meanwhile is turned away), else the turn, held until the scope ends.
    std::optional<TRunningScope> TakeTurn();
    // No command and no engine job runs: what only looks or moves within the list may go ahead.
    bool Idle() const { return !m_running && !m_busy; }
    IArchiveEngine& Engine() { return *m_engine; }
    const TAppEnvironment& Environment() const { return m_env; }
    const TAppLocations& Locations() const { return m_locations; }
    const std::string& SettingsFileName() const { return m_locations.SettingsFile; }
    const std::string& TemplateDir() const { return m_templateDir; }
    const std::string& TempDir() const { return m_tempDir; }
    const std::string& PrivateTempDir() const { return m_privateTempDir; }
    const std::string& HelpFile() const { return m_helpFile; }
    int DoubleClickBehaviour() const { return m_doubleClickBehaviour; }
    TLanguage Language() const { return m_language; }
    const TSortState& Sort() const { return m_sort; }
    const TLocaleFormat& Locale() const { return m_locale; }
    const std::vector<std::string>& TemplateNames() const { return m_templateNames; }
    // The rows of the contents list, and the row of an item as the list shows it.
    const TContentsRows& Rows() const { return m_rows; }
    TListRow MakeRow(const TArchiveItemInfo& item);
    const std::vector<std::string>& RecentArchives() const { return m_windowState.RecentArchives; }

private:
    // Commands, one unit each.
    void NewArchiveCommand();
    void OpenArchiveCommand();
    void CloseArchiveCommand();
    void OptionsCommand();
    void AddSingleFileCommand();
    void AddMultipleFilesCommand();
    void ExtractFilesCommand();
    // "Extract here" and "Extract to <archive name>/": beside the archive, the selected rows or all.
    void ExtractBesideCommand(TExtractPlace place);
    void HelpCommand();
    void AboutCommand();
    void SupportCommand();
    void NewTemplateCommand();
    void EditTemplateCommand();
    void DeleteTemplateCommand();
    void ExecuteTemplateCommand();
    void SaveTemplateAndSelect(const TTemplateData& data);
    void DeleteFilesCommand();
    void ExecuteFilesCommand();
    void TestArchiveCommand();
    // The items a test found failing or skipped at the password question, in the archive's order, each
    // reason in plain words.
    std::vector<TItemProblem> TestProblems(const TRunResult& run);
    void OpenWithCommand();
    void PropertiesCommand();
    void EnglishCommand();
    void GermanCommand();
    void ExitCommand();

    void ConfigureEngine();
    void ArchiveOpened();  // caption, recent list, commands and drops once an archive is shown
    void NewArchiveSequence(const TNewArchiveData& data);
    // Convert...: the open archive, whatever its kind, repacked as a new native archive that is then open.
    void ConvertArchiveCommand();
    void ApplyArchiveChoice(const TEngineJob& job);
    // The Open call by the engine's opening rule (the one of the command-line tool too): the password is
    // asked for only when the check entry is encrypted. False when it was not given or was wrong.
    bool OpenWithPassword();
    // A cancelled Create left an archive without its check entry, which could never be opened with the
    // password: it is closed and deleted.
    void DiscardNewArchive();
    void ReadSettingsFile();
    void WriteSettingsFile();
    void ApplyLanguage(int language);
    void PrepareDirectories();

    // Command states: No archive and Archive open.
    void SetArchiveCommands(bool archiveOpen);
    void Enable(TAppCommand c, bool on);
    void SetBusy(bool on);
    // The end of a command that an error interrupted: cursor, status text and progress back to rest.
    void ResetAfterError();
    void ShowException(const std::exception& e);
    // Why the open archive cannot be changed ("" when it can): a tag of a later version or an unknown
    // algorithm, or a volume of a split set.
    std::string ChangeRefusal() const;
    // Extracts the item of one row for opening into a fresh private folder, with its stored path, and
    // keeps it among the opened items; its file, or "" when it was not extracted.
    std::string ExtractForOpening(int row);
    // The list shows its view anew (its rows were changed by a browse), and the path bar where it is.
    void ShowView(const std::function<void()>& change);
    void ShowLocation();
    // The folder the folder view shows, as the prefix of the stored names below it ("" at the top or in
    // the flat view).
    std::string ShownFolderPath() const;
    // The directory indices of the items of these rows (a folder row's with everything below it).
    std::vector<int32_t> ItemsOfRows(const std::vector<int>& rows) const;
    // The masks of a dialog's choice of files, or the items of the selected rows.
    void ChooseFiles(const TFileSelection& files, TEngineSelection& selection);
    // Empties the list (its rows point into the directory of the archive that is going).
    void ClearList();
    void ProgressHandler(double progress, bool& cancel);
    void FileProgressHandler(const std::string& fileName);
    // The end of a command that ran to its end: the status says what it did, a message lists what failed.
    void ReportJob(const TEngineJob& job, const TRunResult& run, bool cancelled);
    // The open archive's file count, with a word when its directory had to be recovered.
    std::string FileCountPanelText(long long files, long long folders) const;
    // A failed Open: the archive that was open before is shown again, as if nothing had happened; without
    // one the window goes back to No archive.
    struct TOpenArchiveState {
        std::string FileName;
        std::string Password;
        TDZVCompressionAlgorithm Compression = caZLIB;
        TDZVCompressionLevel Level = clFastest;
        TDZVCryptoAlgorithm Crypto = caBlowfish;
        std::string WriteRefusal;
    };
    void RestoreArchive(const std::optional<TOpenArchiveState>& previous);

    IWindowLayer& m_window;
    std::unique_ptr<IArchiveEngine> m_engine;
    TAppEnvironment m_env;
    TAppLocations m_locations;
    TLocaleFormat m_locale;
    TCommandStates m_commands;

    std::string m_templateDir;
    std::string m_tempDir;
    std::string m_privateTempDir;
    std::string m_helpFile;
    int m_doubleClickBehaviour = 1;
    TLanguage m_language = TLanguage::English;
    std::vector<std::string> m_templateNames;

    TSortState m_sort;
    TContentsRows m_rows{*m_engine, [this](const TArchiveItemInfo& item) { return MakeRow(item); }};
    TWindowState m_windowState;
    int m_dragCount = 0;
    // The running engine job's status text and current file, for the progress display; no job: "".
    std::string m_jobStatus;
    std::string m_jobFile;
    TProgressPacing m_pacing;
    std::map<std::string, int> m_iconCache;  // by lower-case extension with its "."
    // The running engine job's questions and the answers that hold for the rest of it.
    TJobQuestions m_questions{m_window, m_locale};
    std::string m_archiveFinding;  // what is wrong with the open archive's directory
    // Why the open archive must not be changed (its tag is of a later version or names an unknown
    // algorithm); "" when it may. Add and Delete jobs are refused with it.
    std::string m_writeRefusal;
    // The items opened from the archive: their copies and what the copies were when last looked at.
    struct TOpenedItem {
        std::string Archive;
        std::string Root;        // the private folder the item was extracted into
        std::string StoredName;  // its path below Root, "/" separators
        int64_t Size = 0;
        int64_t ModTime = 0;
        uint64_t Inode = 0;
    };
    std::vector<TOpenedItem> m_opened;
    int m_openCount = 0;
    bool m_busy = false;
    bool m_running = false;
    bool m_shownOnce = false;
    bool m_shutDown = false;
};

}  // namespace sorvel
