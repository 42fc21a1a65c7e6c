// New Archive, Open Archive and Close Archive, with the archive tag and the password check entry.
#include "app/Names.h"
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
        m_window.SetPanelText(TPanel::Status, "Creating...");
        m_window.ProcessEvents();
        e.CreateTaggedArchive();
        if (m_window.CancelRequested()) {
            // A cancelled commit left an archive without its check entry, which could never be opened
            // with the password: it goes again.
            CloseArchiveCommand();
            DeleteFile(data.FileName);
            SetBusy(false);
            return;
        }
        RefreshList();
        m_window.SetPanelText(TPanel::Status, "");
        m_window.SetProgress(0);
        SetArchiveCommands(true);
        SetBusy(false);
        m_window.AcceptDroppedFiles(true);
    } catch (const std::exception& ex) {
        ResetAfterError();
        ShowException(ex);
        CloseArchiveCommand();
    }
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
    SetArchiveCommands(true);
    m_window.AcceptDroppedFiles(true);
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
    SetArchiveCommands(false);
}

}  // namespace sorvel
