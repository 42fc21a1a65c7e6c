// New Archive, Open Archive and Close Archive, with the archive tag and the password check entry.
#include "app/Names.h"
#include "app/StatusTexts.h"
#include "app/main/FMain.h"
#include "format/Errors.h"
#include "platform/Files.h"

namespace sorvel {

TArchiveTag TFMain::ReadArchiveTag() { return ParseArchiveTag(m_engine->ArchiveComment()); }

bool TFMain::AskPassword(const std::string& caption, std::string& password) {
    password.clear();
    return m_window.ShowPasswordDialog(caption, password);
}

void TFMain::NewArchiveCommand() {
    TNewArchiveData data;
    if (!m_window.ShowNewArchiveDialog(data)) return;
    NewArchiveSequence(data);
}

void TFMain::NewArchiveSequence(const TNewArchiveData& data) {
    SetBusy(true);
    try {
        IArchiveEngine& e = *m_engine;
        e.SetFileName(data.FileName);
        e.SetCompressionAlgorithm(CompressionAlgorithmFromText(data.CompressionAlgorithm));
        e.SetCompressionLevel(CompressionLevelFromText(data.CompressionLevel));
        e.SetCryptoAlgorithm(CryptoAlgorithmFromText(data.EncryptionAlgorithm));
        e.SetPassword(data.Password);
        if (!CreateArchiveWithCheckEntry()) {
            SetBusy(false);
            return;
        }
        RefreshList();
        m_window.SetPanelText(TPanel::Status, "");
        m_window.SetProgress(0);
        ArchiveOpened();
        SetBusy(false);
    } catch (const std::exception& ex) {
        ResetAfterError();
        ShowException(ex);
        CloseArchiveCommand();
    }
}

bool TFMain::CreateArchiveWithCheckEntry() {
    IArchiveEngine& e = *m_engine;
    m_window.SetPanelText(TPanel::Status, "Creating...");
    m_window.ProcessEvents();
    e.CreateTaggedArchive();
    if (!m_window.CancelRequested()) return true;
    // A cancelled commit left an archive without its check entry, which could never be opened with the
    // password: it goes again.
    const std::string fileName = e.FileName();
    CloseArchiveCommand();
    DeleteFile(fileName);
    m_window.SetPanelText(TPanel::Status, "Cancelled: no archive was created");
    return false;
}

void TFMain::ArchiveOpened() {
    SetArchiveCommands(true);
    m_window.AcceptDroppedFiles(true);
    m_window.SetCaption(MainWindowCaption(m_engine->FileName()));
    RememberRecentArchive(m_windowState.RecentArchives, m_engine->FileName());
    m_window.SetRecentArchives(m_windowState.RecentArchives);
}

void TFMain::OpenRecentArchive(size_t index) {
    if (m_running || m_busy || index >= m_windowState.RecentArchives.size()) return;
    const std::string fileName = m_windowState.RecentArchives[index];
    if (!FileExists(fileName)) {
        m_window.ShowError("The archive " + fileName + " no longer exists.");
        m_windowState.RecentArchives.erase(m_windowState.RecentArchives.begin() + std::ptrdiff_t(index));
        m_window.SetRecentArchives(m_windowState.RecentArchives);
        return;
    }
    m_running = true;
    struct TRunning {
        bool& flag;
        ~TRunning() { flag = false; }
    } running{m_running};
    OpenArchiveFile(fileName);
    m_window.ListFillPathColumn();
}

void TFMain::OpenArchiveCommand() {
    if (const auto name = m_window.ChooseArchiveToOpen()) OpenArchiveFile(*name);
    m_window.ListFillPathColumn();
}

void TFMain::OpenArchiveFile(const std::string& fileName) {
    SetBusy(true);
    try {
        if (!OpenArchiveSteps(fileName)) {
            CloseArchiveCommand();
            SetBusy(false);
        }
    } catch (const std::exception& ex) {
        ResetAfterError();
        ShowException(ex);
        CloseArchiveCommand();
    }
}

// True when the archive is open and shown; false when the password was refused or not given.
bool TFMain::OpenArchiveSteps(const std::string& fileName) {
    IArchiveEngine& e = *m_engine;
    e.SetPassword("");
    e.SetFileName(fileName);
    m_window.SetPanelText(TPanel::Status, "Opening...");
    m_window.ProcessEvents();
    e.OpenArchive(kOpenModeReadWrite);
    std::string password;
    // An archive that another program wrote has no check entry and opens without the archive password;
    // its encrypted items ask for theirs when they are read.
    if (e.HasPasswordCheckEntry()) {
        if (!AskPassword("Open Archive", password)) return false;
        if (e.CheckArchivePassword(password) != TPasswordCheck::Accepted) {
            m_window.ShowError("Invalid Password!");
            return false;
        }
    }
    const TArchiveTag tag = ReadArchiveTag();
    e.SetPassword(password);
    e.SetCompressionAlgorithm(CompressionAlgorithmFromText(tag.CompressionName));
    e.SetCryptoAlgorithm(CryptoAlgorithmFromText(tag.EncryptionName));
    RefreshList();
    m_window.ProcessEvents();
    m_window.SetPanelText(TPanel::Status, "");
    m_window.SetProgress(0);
    SetBusy(false);
    ArchiveOpened();
    return true;
}

void TFMain::CloseArchiveCommand() {
    m_window.AcceptDroppedFiles(false);
    m_engine->SetPassword("");
    m_engine->CloseArchive();
    m_window.ListBeginUpdate();
    m_window.ListClear();
    m_window.ListEndUpdate();
    for (TPanel p : {TPanel::FileCount, TPanel::Compression, TPanel::Encryption, TPanel::Status})
        m_window.SetPanelText(p, "");
    m_window.SetProgress(0);
    m_window.SetCaption(MainWindowCaption(""));
    SetArchiveCommands(false);
}

}  // namespace sorvel
