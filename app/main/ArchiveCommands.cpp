// New Archive, Open Archive and Close Archive, with the archive tag and the password check entry.
#include "app/Names.h"
#include "app/StatusTexts.h"
#include "app/main/FMain.h"
#include "format/Errors.h"
#include "platform/DirectoryTree.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {

// The window asks once; a wrong password ends the opening with "Invalid Password!".
class TWindowPasswordSource final : public IArchivePasswordSource {
public:
    explicit TWindowPasswordSource(TFMain& main) : m_main(main) {}
    // No password is given up front, so the engine calls AskPassword when it needs one.
    std::optional<std::string> GivenPassword() override { return std::nullopt; }
    std::optional<std::string> AskPassword(int attempt) override {
        std::string password;
        // Only the first attempt asks. A later attempt, or a cancelled dialog, ends with no
        // password.
        if (attempt > 1 || !m_main.AskPassword("Open Archive", password)) return std::nullopt;
        return password;
    }
    void Notice(const std::string& text) override { m_main.ShowNotice(text); }

private:
    TFMain& m_main;
};

}  // namespace

// A damaged directory is said before the password question, as a warning: items may be missing.
void TFMain::ShowNotice(const std::string& text) { m_window.ShowWarning(SentenceText(text)); }

bool TFMain::AskPassword(const std::string& caption, std::string& password) {
    // Cleared first, so nothing from an earlier call goes into the dialog.
    password.clear();
    return m_window.ShowPasswordDialog(caption, password);
}

void TFMain::NewArchiveCommand() {
    TNewArchiveData data;
    // data is passed to each showing again, so going back after No keeps what was entered.
    for (;;) {
        if (!m_window.ShowNewArchiveDialog(data)) return;
        // A file of that name would be lost with everything it holds: only on Yes; No goes back to the dialog.
        if (!FileExists(data.FileName) ||
            m_window.AskYesNo("Replace " + data.FileName + "?\n\nA file of this name exists; replacing it with a new, "
                              "empty archive deletes what it holds."))
            break;
    }
    NewArchiveSequence(data);
}

TEngineJob NewArchiveJob(const std::string& fileName, const std::string& compression, const std::string& level,
                         const std::string& encryption, const std::string& password, bool zip) {
    TEngineJob job;
    job.Status = "Creating...";
    job.Call = TEngineCall::Create;
    job.Archive.FileName = fileName;
    job.Archive.Compression = CompressionAlgorithmFromText(compression);
    job.Archive.Level = CompressionLevelFromText(level);
    job.Archive.Crypto = CryptoAlgorithmFromText(encryption);
    job.Archive.Password = password;
    job.Archive.Zip = zip;
    return job;
}

void TFMain::NewArchiveSequence(const TNewArchiveData& data) {
    try {
        const TEngineJob job = NewArchiveJob(data.FileName, data.CompressionAlgorithm, data.CompressionLevel,
                                             data.EncryptionAlgorithm, data.Password, data.Zip);
        // Nothing more runs unless the job ends as Done. On an exception the archive is closed, so
        // no half-made archive stays shown.
        if (RunEngineJob(job) != TJobOutcome::Done) return;
        ArchiveOpened();
    } catch (const std::exception& ex) {
        ResetAfterError();
        ShowException(ex);
        CloseArchiveCommand();
    }
}

void TFMain::ConvertArchiveCommand() {
    // Needs an open archive and a private temporary folder; otherwise it does nothing.
    if (!m_engine->Active() || m_privateTempDir.empty()) return;
    const std::string source = m_engine->FileName();
    TNewArchiveData data;
    // "photos.tar.gz" suggests "photos.kvx".
    std::string stem = source;
    // Up to two extensions are cut: "photos.tar.gz" gives "photos.tar", then "photos".
    for (int i = 0; i < 2 && !ExtractFileExt(stem).empty(); ++i) stem.resize(stem.size() - ExtractFileExt(stem).size());
    data.FileName = stem + ".kvx";
    for (;;) {
        if (!m_window.ShowNewArchiveDialog(data)) return;
        // The source stays open while converting, so its own name is refused and the dialog shows
        // again.
        if (data.FileName == source) {
            m_window.ShowError("Choose another name for the new archive: this one is the archive converted.");
            continue;
        }
        if (!FileExists(data.FileName) ||
            m_window.AskYesNo("Replace " + data.FileName + "?\n\nA file of this name exists; replacing it deletes "
                              "what it holds."))
            break;
    }
    // The items go through this program's extraction into a private folder (names made safe, links, times
    // and modes kept), and the new archive is made from there.
    const std::string folder = IncludeTrailingPathDelimiter(m_privateTempDir) + "convert" + std::to_string(++m_dragCount) + "/";
    // The increment gives each working folder a name not used before in this run.
    if (!ForceDirectories(folder)) {
        m_window.ShowError("Cannot create the working folder " + folder + ".");
        return;
    }
    // The working folder is removed when the method leaves, on every return path and after the
    // add.
    struct TFolderScope {
        std::string Path;
        ~TFolderScope() { RemoveDirectoryTree(Path); }
    } scope{folder};
    // Everything of the archive, out of the folder and into it again.
    const auto wholeFolder = [&folder](TEngineCall call, const char* status) {
        TEngineJob job;
        job.Status = status;
        job.Call = call;
        job.Selection.BaseDir = folder;
        job.Selection.Masks = {"*"};
        job.Selection.Recurse = true;
        job.Selection.CreateDirs = true;
        job.Selection.OverwriteMode = omAlways;
        job.Selection.StorePath = spRelativePath;
        return job;
    };
    // Extraction from the source runs first, because NewArchiveSequence replaces the source in the
    // engine.
    if (RunEngineJob(wholeFolder(TEngineCall::Extract, "Extracting...")) != TJobOutcome::Done) return;
    NewArchiveSequence(data);
    // The add runs only when the new archive is the one open; a failed or cancelled creation
    // leaves nothing to add to.
    if (!m_engine->Active() || m_engine->FileName() != data.FileName) return;
    TEngineJob add = wholeFolder(TEngineCall::Add, "Adding...");
    add.SaysWhatItDid = true;
    RunEngineJob(add);
}

void TFMain::DiscardNewArchive() {
    // The name is read before closing, and the file is deleted only once the archive is closed.
    const std::string fileName = m_engine->FileName();
    CloseArchiveCommand();
    DeleteFile(fileName);
}

void TFMain::ArchiveOpened() {
    SetArchiveCommands(true);
    // Dropped files are added: not to an archive that must not be changed.
    m_window.AcceptDroppedFiles(m_writeRefusal.empty());
    m_window.SetCaption(MainWindowCaption(m_engine->FileName()));
    m_window.SetCommandCaption(actExtractToFolder, ExtractToFolderCaption(m_engine->FileName()));
    RememberRecentArchive(m_windowState.RecentArchives, m_engine->FileName());
    m_window.SetRecentArchives(m_windowState.RecentArchives);
}

void TFMain::OpenRecentArchive(size_t index) {
    if (index >= m_windowState.RecentArchives.size()) return;
    // Nothing happens unless a turn is given.
    const std::optional<TRunningScope> turn = TakeTurn();
    if (!turn) return;
    // Copied by value, as the entry may be erased below.
    const std::string fileName = m_windowState.RecentArchives[index];
    if (!FileExists(fileName)) {
        m_window.ShowError("The archive " + fileName + " no longer exists.");
        // A missing archive is dropped from the recent list, and the window gets the shorter list.
        m_windowState.RecentArchives.erase(m_windowState.RecentArchives.begin() + std::ptrdiff_t(index));
        m_window.SetRecentArchives(m_windowState.RecentArchives);
        return;
    }
    OpenArchiveFile(fileName);
    m_window.ListFillPathColumn();
}

void TFMain::OpenArchiveCommand() {
    if (const auto name = m_window.ChooseArchiveToOpen()) OpenArchiveFile(*name);
    m_window.ListFillPathColumn();
}

void TFMain::OpenArchiveFile(const std::string& fileName) {
    // Opening another archive closes the one shown; should the new one not open, that one comes back.
    std::optional<TOpenArchiveState> previous;
    // The open archive is kept only when it is active and can be closed. Otherwise a failed
    // opening leaves no archive open.
    if (m_engine->Active() && m_commands.Enabled(actCloseArchive))
        previous = TOpenArchiveState{m_engine->FileName(),         m_engine->Password(),
                                     m_engine->CompressionAlgorithm(), m_engine->CompressionLevel(),
                                     m_engine->CryptoAlgorithm(),     m_writeRefusal};
    TEngineJob job;
    job.Status = "Opening...";
    job.Call = TEngineCall::Open;
    job.Archive.FileName = fileName;
    try {
        if (RunEngineJob(job) != TJobOutcome::Done) {
            // On any outcome other than Done, or on an exception, the previous archive comes back;
            // without one, everything is closed.
            RestoreArchive(previous);
            return;
        }
        ArchiveOpened();
    } catch (const std::exception& ex) {
        ResetAfterError();
        ShowException(ex);
        RestoreArchive(previous);
        return;
    }
}

void TFMain::RestoreArchive(const std::optional<TOpenArchiveState>& previous) {
    // Closes whatever the failed attempt left behind; with no previous archive, that is all.
    CloseArchiveCommand();
    if (!previous) return;
    try {
        // Reopened directly on the engine, not as a job. The password and settings are set after
        // opening, then the list is filled again.
        IArchiveEngine& e = *m_engine;
        e.SetFileName(previous->FileName);
        e.OpenArchive(kOpenModeReadWrite);
        e.SetPassword(previous->Password);
        e.SetCompressionAlgorithm(previous->Compression);
        e.SetCompressionLevel(previous->Level);
        e.SetCryptoAlgorithm(previous->Crypto);
        m_archiveFinding = e.DirectoryFinding();
        m_writeRefusal = previous->WriteRefusal;
        RefreshList();
        ArchiveOpened();
    } catch (const std::exception& ex) {
        ResetAfterError();
        ShowException(ex);
        // If reopening fails too, nothing stays open.
        CloseArchiveCommand();
    }
}

bool TFMain::OpenWithPassword() {
    TWindowPasswordSource passwords(*this);
    const TOpenedArchive opened = m_engine->OpenExisting(kOpenModeReadWrite, passwords);
    // Only a wrong password gets a message here; other failed outcomes return false without one
    // from this method.
    if (opened.Outcome == TOpenOutcome::PasswordWrong) m_window.ShowError("Invalid Password!");
    if (!opened.Opened()) return false;
    // The write refusal and directory finding are stored only on success.
    m_writeRefusal = opened.WriteRefusal;
    m_archiveFinding = opened.DirectoryFinding;
    return true;
}

void TFMain::CloseArchiveCommand() {
    m_writeRefusal.clear();
    m_window.AcceptDroppedFiles(false);
    m_archiveFinding.clear();
    // The password is cleared before closing, so none stays set in the engine for the next
    // archive.
    m_engine->SetPassword("");
    m_engine->CloseArchive();
    ClearList();
    // All four panels are blanked and the progress is reset.
    for (TPanel p : {TPanel::FileCount, TPanel::Compression, TPanel::Encryption, TPanel::Status})
        m_window.SetPanelText(p, "");
    m_window.SetProgress(0);
    m_window.SetCaption(MainWindowCaption(""));
    m_window.SetCommandCaption(actExtractToFolder, CommandInfo(actExtractToFolder).Caption);
    SetArchiveCommands(false);
}

}  // namespace sorvel
