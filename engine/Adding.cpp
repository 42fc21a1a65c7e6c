// Adding: AddFiles and AddFromString enter items into the working directory inside an update; the
// commit at the outermost EndUpdate writes their data.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "engine/BaseArchiver.h"
#include "engine/EventDispatch.h"
#include "engine/ItemAdder.h"
#include "engine/ItemKind.h"
#include "engine/VolumeWriter.h"
#include "engine/PasswordCheck.h"
#include "engine/UpdateScope.h"
#include "engine/VisibleName.h"
#include "format/ItemTimes.h"
#include "format/ProtectedDirectory.h"
#include "format/StoredNames.h"
#include "platform/DirSearch.h"
#include "platform/DosDateTime.h"
#include "platform/EngineLock.h"
#include "platform/FileAttributes.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {

uint32_t DosTimeOf(const TDirItem& item) { return (uint32_t(item.LastModDate) << 16) | item.LastModTime; }

}  // namespace

class TBaseArchiver::TAddingHost final : public IAddingHost {
public:
    explicit TAddingHost(TBaseArchiver& Engine) : E(Engine) {}

    // The adder's settings as they are now.
    TAddSettings Settings() const {
        TAddSettings s;
        s.Options = &E.m_options;
        s.BaseDir = E.m_baseDir;
        s.NoCompressionMasks = E.m_noCompressionMasks;
        return s;
    }
    TNewItemCoding NewItemCoding() const override { return {E.m_password, E.m_compressionMode, E.m_methodCode}; }
    void AskStoreFile(std::string& Stored, uint32_t& Attributes, std::string& Comment) override {
        E.m_events->StoreFile(Stored, Attributes, Comment);
    }
    TDZVOverwriteMode ReplaceMode() const override { return E.m_events->OverwriteMode(E.m_options.OverwriteMode()); }
    bool AskReplaceItem(const std::string& FileName, std::string& Stored) override {
        return E.m_events->ConfirmOverwrite(FileName, Stored);
    }
    bool AskAddFile(const std::string& FileName) override { return E.m_events->ConfirmProcessFile(FileName, poAdd); }
    void TellStoredName(const std::string& DiskName, int Index) override {
        // Names are kept byte for byte where the archive can (a POSIX name keeps "\\", control characters and
        // bytes that are not UTF-8); one that would still come back changed is named, never changed silently.
        const TDirItem& item = E.m_dirManager->Directory().ItemPtr(Index);
        const std::string back = NameAsReadBack(item.FileName, E.m_dirManager->IsNativeArchive(),
                                                E.m_options.OEMFileNames(), item.ExternalAttributes);
        if (back == item.FileName) return;
        const std::string shown = VisibleName(item.FileName);
        E.ReportSourceProblem(shown, "Name \"" + VisibleName(DiskName) + "\" is stored as \"" + shown +
                                         "\" but will come back as \"" + VisibleName(back) + "\"");
    }
    void TellUnreadableDirectory(const std::string& Dir, int OsError) override {
        // A directory that does not exist is no loss (a mask naming nothing); one that cannot be read is.
        if (OsError == ENOENT || OsError == ENOTDIR) return;
        const std::string path = ExcludeTrailingPathDelimiter(AbsoluteDirectory(Dir));
        E.ReportSourceProblem(path, "Cannot read directory \"" + path + "\": " + std::strerror(OsError));
    }
    void TellTimeOutOfRange() override { ++E.m_timesOutOfRange; }
    void TellLeftOut(const std::string& FileName, const std::string& Message) override {
        E.ReportSourceProblem(FileName, Message);
    }

private:
    TBaseArchiver& E;
};

void TBaseArchiver::AddFiles() {
    CheckActive();
    CheckMultiVolumeModification();
    TUpdateScope update(*this);
    TRunAnswersScope answers(m_events->RunAnswers());
    {
        TAddSearch search;
        search.Exclusions = m_exclusionMasks;
        if (!m_file.FileName.empty()) {
            const std::string archivePath = ExpandFileName(std::string_view(), m_file.FileName);
            search.Exclusions.push_back(archivePath);
            // A new archive is written to a temporary file (and a multi-volume one to its first volume), not
            // to FileName.
            const std::string& volumeName = m_volumes->CurrentPath();
            if (!volumeName.empty() && volumeName != m_file.FileName)
                search.Exclusions.push_back(ExpandFileName(std::string_view(), volumeName));
            if (std::optional<TSearchEntry> archive = LookUpEntry(archivePath)) {
                search.HasArchiveIdentity = true;
                search.ArchiveDevice = archive->Device;
                search.ArchiveInode = archive->Inode;
            }
        }
        {
            std::lock_guard<std::recursive_mutex> lock(EngineLock());
            search.Base = AbsoluteDirectory(m_baseDir);
            TAddingHost host(*this);
            TItemAdder adder(host, *m_dirManager, host.Settings(), &search);
            // A handler may change the list while the search runs; the search keeps the list it began with.
            const std::vector<std::string> masks = m_fileMasks;
            for (const std::string& mask : masks) adder.SearchFiles(search.Base, search.Base, mask, m_options.Recurse());
        }
    }
    update.End();
}

void TBaseArchiver::AddFromString(const std::string& FileName, const std::string& Text) {
    CheckActive();
    TUpdateScope update(*this);
    {
        // A name a caller gives may separate with "\\" as well (names found on disk keep theirs).
        TAddingHost host(*this);
        const int index = TItemAdder(host, *m_dirManager, host.Settings())
                              .AddOrReplaceItem(ToPlatformSeparators(FileName), AbsoluteDirectory(m_baseDir), false);
        if (index >= 0) {
            auto stream = std::make_shared<TMemoryStream>();
            stream->Data().assign(Text.begin(), Text.end());
            TDirItem& item = m_dirManager->Directory().ItemPtr(index);
            item.Work().SourceStream = std::move(stream);
            item.Work().SourceStreamPosition = 0;
            item.Work().OwnsSourceStream = true;
        }
    }
    update.End();
}

TLinkHandling TItemAdder::Links() const {
    return m_settings.Options->FollowLinks() ? TLinkHandling::FollowToFiles : TLinkHandling::KeepLinks;
}

int TItemAdder::AddOrReplaceItem(const std::string& FileName, const std::string& BaseDir, bool IsDiskFile,
                                 const TSearchEntry* Found) {
    // An item made from memory takes nothing from the disk: a file or directory that happens to have its
    // name must not turn it into a directory item without data, nor lend it its attributes.
    std::optional<TSearchEntry> lookedUp;
    if (IsDiskFile && !Found) {
        lookedUp = LookUpEntry(FileName, Links());
        if (lookedUp) Found = &*lookedUp;
    }
    if (!IsDiskFile) Found = nullptr;

    std::string stored = MakeStoredName(FileName, BaseDir, m_settings.Options->StorePath());
    const bool isDir = Found && (Found->Attr & faDirectory);
    if (isDir && !stored.empty() && stored.back() != '/') stored += '/';
    uint32_t attributes = Found ? Found->Attr : faArchive;
    std::string comment;
    m_host.AskStoreFile(stored, attributes, comment);
    if (stored.empty()) return -1;  // nothing left to name the item by

    TDZVDirArray& directory = m_directory.Directory();
    int32_t index = -1;
    // The exact name is the item's identity: names that differ only in case are different files here.
    if (directory.FindByExactName(stored, index)) {
        const uint32_t fileTime = Found ? Found->Time : NowDos();
        const uint32_t itemTime = DosTimeOf(directory.ItemPtr(index));
        bool replace = false;
        switch (m_host.ReplaceMode()) {
            case omPrompt:
                replace = m_host.AskReplaceItem(FileName, stored) && !stored.empty();
                break;
            case omAlways: replace = true; break;
            case omNever: replace = false; break;
            case omIfNewer: replace = fileTime > itemTime; break;
            case omIfOlder: replace = fileTime < itemTime; break;
        }
        if (!replace) return -1;
        InitNewItem(index, FileName, IsDiskFile, Found);
        TDirItem& item = directory.ItemPtr(index);
        item.Work().SourceFileName = FileName;
        item.Operation = poUpdate;
    } else {
        index = directory.Add(TDirItem());
        InitNewItem(index, FileName, IsDiskFile, Found);
        directory.ItemPtr(index).Operation = poAdd;
    }
    TDirItem& item = directory.ItemPtr(index);
    item.FileName = stored;
    item.FileNameLength = uint16_t(std::min<size_t>(stored.size(), 0xFFFF));
    item.ExternalAttributes = attributes;
    item.Comment = comment;
    if (Found && Found->IsSymbolicLink) {
        // A link's data is its text, stored (compressed and encrypted) like any file's bytes.
        auto text = std::make_shared<TMemoryStream>();
        text->Data().assign(Found->LinkTarget.begin(), Found->LinkTarget.end());
        item.Work().SourceStream = std::move(text);
        item.Work().SourceStreamPosition = 0;
        item.Work().OwnsSourceStream = true;
    }
    return index;
}

void TItemAdder::InitNewItem(int Index, const std::string& FileName, bool IsDiskFile, const TSearchEntry* Found) {
    // The search made the base absolute once; without one it is made so here (a look at the current directory).
    std::string stored = MakeStoredName(FileName, m_search ? m_search->Base : m_settings.BaseDir, m_settings.Options->StorePath());
    if (stored.empty()) return;
    std::optional<TSearchEntry> lookedUp;
    if (IsDiskFile && !Found) {
        lookedUp = LookUpEntry(FileName, Links());
        if (lookedUp) Found = &*lookedUp;
    }
    if (!IsDiskFile) Found = nullptr;
    const uint32_t time = Found && Found->Time ? Found->Time : NowDos();
    const uint32_t attributes = Found ? Found->Attr : faArchive;
    const bool isDir = (attributes & faDirectory) != 0;
    if (isDir && stored.back() != '/') stored += '/';

    TDirItem& item = m_directory.Directory().ItemPtr(Index);
    // A replaced item starts afresh but stays the stand-in of its snapshot item.
    const int32_t snapshotIndex = item.SnapshotIndex;
    item = TDirItem();
    item.SnapshotIndex = snapshotIndex;
    item.FileName = stored;
    item.IsNew = true;
    const TNewItemCoding coding = m_host.NewItemCoding();
    item.Work().Password = coding.Password;
    // Every encrypted item of a protected archive gets its identifier (its key, its sealed name), fresh for
    // every version of it; only the password check entry keeps its name in view, as it carries the key record.
    if (m_directory.IsProtected() && !coding.Password.empty() && !IsPasswordCheckEntry(stored))
        NewProtectedItemId(item);
    item.Work().SourceFileName = FileName;
    if (Found && !isDir) {
        item.Work().SourceSizeSeen = Found->Size;
        item.Work().SourceSeen = {true, Found->IsLink, Found->Device, Found->Inode};
    }
    if (Found && Found->Time) {
        item.Work().SourceTime = Found->ModTime;
        if (!ItemTimeHolds(m_directory.IsNativeArchive(), Found->ModTime)) m_host.TellTimeOutOfRange();
    }
    item.ItemCompressionMode = isDir ? 0 : coding.CompressionMode;

    item.Signature = m_directory.CentralSignature();
    item.VersionMadeBy = 20;
    item.VersionNeeded = NewItemKind(m_directory).VersionNeeded(false);
    item.Flags = coding.Password.empty() ? 0 : kFlagEncrypted;
    item.Method = coding.MethodCode;
    item.LastModTime = uint16_t(time & 0xFFFF);
    item.LastModDate = uint16_t(time >> 16);
    item.Crc32 = 0xFFFFFFFF;
    item.FileNameLength = uint16_t(std::min<size_t>(stored.size(), 0xFFFF));
    item.ExternalAttributes = attributes;
}

}  // namespace sorvel
