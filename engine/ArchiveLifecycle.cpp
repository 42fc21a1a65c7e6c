// Opening, creating and closing the archive, Active and in-memory archives.
#include "engine/BaseArchiver.h"
#include "engine/EventDispatch.h"
#include "engine/VolumeWriter.h"
#include "engine/CommitJournal.h"
#include "engine/EngineDirHost.h"
#include "engine/ForeignItemKind.h"
#include "format/Errors.h"
#include "platform/FileStream.h"
#include "platform/Files.h"
#include "platform/NewFile.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstring>

namespace sorvel {

namespace {

// The probe for write access: read/write, denying others the right to write.
constexpr uint16_t kProbeMode = fm::OpenReadWrite | fm::ShareDenyWrite;  // 0x22
// The fallback when someone else holds the archive: read only, deny none.
constexpr uint16_t kReadOnlyMode = fm::OpenRead | fm::ShareDenyNone;  // 0x40

bool HasFileNamePart(const std::string& name) { return !ExtractFileName(name).empty(); }

bool IsSelfExtractorName(const std::string& name) {
    std::string ext = ExtractFileExt(name);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext.find(".exe") != std::string::npos;
}

// Clears AcceptMissingEndRecord for the recognition of an existing archive and sets it back after.
class TMissingEndRecordScope {
public:
    explicit TMissingEndRecordScope(bool& flag) : m_flag(flag) { m_flag = false; }
    ~TMissingEndRecordScope() { m_flag = true; }
    TMissingEndRecordScope(const TMissingEndRecordScope&) = delete;
    TMissingEndRecordScope& operator=(const TMissingEndRecordScope&) = delete;

private:
    bool& m_flag;
};

}  // namespace

void TBaseArchiver::OpenArchive() {
    if (!m_inMemory && !HasFileNamePart(m_file.FileName)) throw EDZVException(TNativeError::BlankNameAutoOpen, m_file.FileName);
    // Our own handle on the file would make the probe fail, so a reopen closes first.
    CloseArchive();
    uint16_t mode = fm::Create;
    if (!m_inMemory && FileExists(m_file.FileName)) {
        try {
            TFileStream probe(m_file.FileName, kProbeMode);
            mode = kProbeMode;
        } catch (const EStreamError&) {
            mode = kReadOnlyMode;
        }
    }
    try {
        OpenArchive(mode);
    } catch (const EStreamError& e) {
        // Another process took the archive for writing between the probe and the open: reading is still
        // allowed, as if the probe had failed.
        if (mode != kProbeMode || e.OsError() != EBUSY) throw;
        OpenArchive(kReadOnlyMode);
    }
}

void TBaseArchiver::OpenArchive(uint16_t Mode) {
    if (!m_inMemory && !HasFileNamePart(m_file.FileName)) throw EDZVException(TNativeError::BlankName, m_file.FileName);
    if (Mode != fm::Create && !FileExists(m_file.FileName) && m_file.SpanningMode != smSpanning)
        throw EDZVException(TNativeError::FileNotFound, m_file.FileName, {m_file.FileName});
    if (Mode != fm::Create && m_inMemory) throw EDZVException(TNativeError::InMemoryCreateOnly, m_file.FileName);
    CloseArchive();
    // A commit that a killed process left half done is undone before anything reads the archive.
    if (!m_inMemory) TCommitJournal::Recover(m_file.FileName);
    m_file.OpenMode = Mode;
    try {
        if (Mode == fm::Create || m_inMemory)
            CreateNewArchive();
        else
            OpenExistingArchive();
    } catch (...) {
        ReleaseArchive();
        throw;
    }
    m_active = true;
    m_events->AfterOpen();
}

std::unique_ptr<TDZVDirManager> TBaseArchiver::NewArchiveDirManager() {
    return std::make_unique<TDZVDirManager>(*ArchiveStream(), *m_dirHost, /*IsNew=*/true);
}

std::unique_ptr<TDZVDirManager> TBaseArchiver::ExistingArchiveDirManager() {
    return std::make_unique<TDZVDirManager>(*ArchiveStream(), *m_dirHost, /*IsNew=*/false);
}

void TBaseArchiver::CreateNewArchive() {
    m_volumes->Current().Reset();
    if (m_inMemory) {
        m_volumes->Adopt(std::make_unique<TMemoryStream>());
    } else {
        TDZVVolumeNumberInfo first;
        first.SetFirst(true);
        m_volumes->OpenVolume(first);
    }
    m_dirManager = NewArchiveDirManager();
}

void TBaseArchiver::OpenExistingArchive() {
    m_file.SpanningMode = smNone;
    m_volumes->Current().Reset();
    // An archive of another format is judged by its content, whatever its name says; it is read through its
    // own kind, and only read: nothing holds the file for writing, and every change is refused.
    if (std::unique_ptr<TForeignItemKind> foreign = TForeignItemKind::Open(m_file.FileName)) {
        m_file.OpenMode = kReadOnlyMode;
        TDZVVolumeNumberInfo last;
        last.SetLast(true);
        m_volumes->OpenVolume(last);
        m_dirManager = NewArchiveDirManager();
        foreign->FillDirectory(m_dirManager->Directory());
        m_itemReader->SetArchiveKind(std::move(foreign));
        return;
    }
    TMissingEndRecordScope scope(m_file.AcceptMissingEndRecord);
    bool recognised = false;
    if (IsSelfExtractorName(m_file.FileName)) {
        TDZVVolumeNumberInfo last;
        last.SetLast(true);
        m_volumes->OpenVolume(last);
        m_dirManager = ExistingArchiveDirManager();
        if (m_dirManager->IsEndRecordPresent()) {
            DetectSpanningMode();
            recognised = true;
        } else {
            // The first volume of a split self-extractor: its end record lies in the ".DZV" volume,
            // which is made current before the recognition below.
            m_dirManager.reset();
            m_file.SpanningMode = smSplitting;
            if (FileExists(BuildVolumeName(m_file.FileName, -1))) {
                m_volumes->Current().Reset();
                TDZVVolumeNumberInfo lastVolume;
                lastVolume.SetLast(true);
                m_volumes->OpenVolume(lastVolume);
            }
            m_file.SpanningMode = smNone;
        }
    }
    if (!recognised) {
        bool found = false;
        do {
            m_dirManager.reset();
            m_volumes->Current().Reset();
            TDZVVolumeNumberInfo last;
            last.SetLast(true);
            m_volumes->OpenVolume(last);
            m_dirManager = ExistingArchiveDirManager();
            found = m_dirManager->IsEndRecordPresent();
            DetectSpanningMode();
        } while (!found && m_file.SpanningMode != smNone);
    }
    m_file.AcceptMissingEndRecord = true;
    m_dirManager->LoadDirectory();
    if (m_dirManager->DirectoryState() != TDirectoryState::Rebuilt) m_dirManager->CheckItemRanges();
}

std::string TBaseArchiver::ForeignKind() const {
    const TItemKind* kind = m_itemReader->ArchiveKind();
    return kind ? kind->ReadOnlyFormat() : std::string();
}

void TBaseArchiver::ReleaseArchive() noexcept {
    m_itemReader->SetArchiveKind(nullptr);
    m_dirManager.reset();
    m_volumes->Release();
    m_updateCount = 0;
}

void TBaseArchiver::CloseArchive() noexcept {
    if (!m_active) {
        ReleaseArchive();
        return;
    }
    try {
        CommitUpdate();
        // A new archive that never got a directory (empty, or only its stub) receives the empty one.
        if (ArchiveStream()->Size() <= m_dirManager->StubOffset()) m_dirManager->SaveDirectory(TDirectoryPlace::OverOld);
        if (m_volumes->PublishOnClose()) m_volumes->PublishNew();
    } catch (...) {
        // Closing always succeeds; an interrupted commit has already put the archive back (a new one that
        // was never put in place goes with its temporary files).
    }
    m_active = false;
    ReleaseArchive();
}

void TBaseArchiver::SetActive(bool Value) {
    if (Value && !m_active)
        OpenArchive();
    else if (!Value && m_active)
        CloseArchive();
}

void TBaseArchiver::SetInMemory(bool Value) {
    if (Value == m_inMemory || !m_active) {
        m_inMemory = Value;
        return;
    }
    if (!Value) {
        if (m_file.FileName.empty()) throw EDZVException(TNativeError::InMemoryBlankName, m_file.FileName);
        // Pending changes and the directory of a still empty archive are put into memory first, so
        // that the file written is a complete archive.
        CommitUpdate();
        if (ArchiveStream()->Size() <= m_dirManager->StubOffset()) m_dirManager->SaveDirectory(TDirectoryPlace::OverOld);
        {
            // Written like any new archive: without a name until it is complete, then put in place (replacing
            // what has the name only as a new archive's creation would, and never through a link).
            TNewFile file(m_file.FileName);
            {
                TFileStream out = file.Open(m_file.FileName, fm::CreateNew);
                ArchiveStream()->SetPosition(0);
                out.CopyFrom(*ArchiveStream(), -1);
                out.Close();
            }
            if (const int err = file.Place(m_file.FileName, m_volumes->ReplacingExisting()); err != 0)
                throw EStreamError("Cannot create file \"" + m_file.FileName + "\". " + std::strerror(err), err);
        }
        CloseArchive();
        m_inMemory = false;
        OpenArchive();
    } else {
        CloseArchive();
        m_inMemory = true;
        OpenArchive();
    }
}

}  // namespace sorvel
