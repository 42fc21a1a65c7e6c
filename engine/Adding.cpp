// Adding: AddFiles and AddFromString enter items into the working directory inside an update; the
// commit at the outermost EndUpdate writes their data.
#include <algorithm>
#include <mutex>

#include "engine/BaseArchiver.h"
#include "engine/ItemAdder.h"
#include "engine/VolumeWriter.h"
#include "engine/UpdateScope.h"
#include "format/ItemTimes.h"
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

void TBaseArchiver::AddFiles() {
    CheckActive();
    CheckMultiVolumeModification();
    TUpdateScope update(*this);
    {
        TAddSearch search;
        search.Exclusions = m_exclusionMasks;
        if (!m_fileName.empty()) {
            const std::string archivePath = ExpandFileName(std::string_view(), m_fileName);
            search.Exclusions.push_back(archivePath);
            // A new archive is written to a temporary file (and a multi-volume one to its first volume), not
            // to FileName.
            const std::string& volumeName = m_volumes->CurrentPath();
            if (!volumeName.empty() && volumeName != m_fileName)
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
            TItemAdder adder(*this, &search);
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
        const int index =
            TItemAdder(*this).AddOrReplaceItem(ToPlatformSeparators(FileName), AbsoluteDirectory(m_baseDir), false);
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

int TItemAdder::AddOrReplaceItem(const std::string& FileName, const std::string& BaseDir, bool IsDiskFile,
                                 const TSearchEntry* Found) {
    // An item made from memory takes nothing from the disk: a file or directory that happens to have its
    // name must not turn it into a directory item without data, nor lend it its attributes.
    std::optional<TSearchEntry> lookedUp;
    if (IsDiskFile && !Found) {
        lookedUp = LookUpEntry(FileName, m_engine.SearchLinkHandling());
        if (lookedUp) Found = &*lookedUp;
    }
    if (!IsDiskFile) Found = nullptr;

    std::string stored = MakeStoredName(FileName, BaseDir, m_engine.m_options.StorePath());
    const bool isDir = Found && (Found->Attr & faDirectory);
    if (isDir && !stored.empty() && stored.back() != '/') stored += '/';
    uint32_t attributes = Found ? Found->Attr : faArchive;
    std::string comment;
    m_engine.DoStoreFile(stored, attributes, comment);
    if (stored.empty()) return -1;  // nothing left to name the item by

    TDZVDirArray& directory = m_engine.m_dirManager->Directory();
    int32_t index = -1;
    // The exact name is the item's identity: names that differ only in case are different files here.
    if (directory.FindByExactName(stored, index)) {
        const uint32_t fileTime = Found ? Found->Time : NowDos();
        const uint32_t itemTime = DosTimeOf(directory.ItemPtr(index));
        bool replace = false;
        switch (m_engine.m_options.OverwriteMode()) {
            case omPrompt:
                m_engine.DoConfirmOverwrite(FileName, stored, replace);
                replace = replace && !stored.empty();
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
    std::string stored = MakeStoredName(FileName, m_search ? m_search->Base : m_engine.m_baseDir, m_engine.m_options.StorePath());
    if (stored.empty()) return;
    std::optional<TSearchEntry> lookedUp;
    if (IsDiskFile && !Found) {
        lookedUp = LookUpEntry(FileName, m_engine.SearchLinkHandling());
        if (lookedUp) Found = &*lookedUp;
    }
    if (!IsDiskFile) Found = nullptr;
    const uint32_t time = Found && Found->Time ? Found->Time : NowDos();
    const uint32_t attributes = Found ? Found->Attr : faArchive;
    const bool isDir = (attributes & faDirectory) != 0;
    if (isDir && stored.back() != '/') stored += '/';

    TDirItem& item = m_engine.m_dirManager->Directory().ItemPtr(Index);
    // A replaced item starts afresh but stays the stand-in of its snapshot item.
    const int32_t snapshotIndex = item.SnapshotIndex;
    item = TDirItem();
    item.SnapshotIndex = snapshotIndex;
    item.FileName = stored;
    item.IsNew = true;
    item.Work().Password = m_engine.m_password;
    item.Work().SourceFileName = FileName;
    if (Found && !isDir) {
        item.Work().SourceSizeSeen = Found->Size;
        item.Work().SourceSeen = {true, Found->IsLink, Found->Device, Found->Inode};
    }
    if (Found && Found->Time) {
        item.Work().SourceTime = Found->ModTime;
        if (!ItemTimeHolds(m_engine.m_dirManager->IsNativeArchive(), Found->ModTime)) ++m_engine.m_timesOutOfRange;
    }
    item.ItemCompressionMode = isDir ? 0 : m_engine.m_compressionMode;

    const bool native = m_engine.m_dirManager->IsNativeArchive();
    item.Signature = m_engine.m_dirManager->CentralSignature();
    item.VersionMadeBy = 20;
    item.VersionNeeded = native ? kNativeItemVersion : kZipItemVersion;
    item.Flags = m_engine.m_password.empty() ? 0 : kFlagEncrypted;
    item.Method = m_engine.m_methodCode;
    item.LastModTime = uint16_t(time & 0xFFFF);
    item.LastModDate = uint16_t(time >> 16);
    item.Crc32 = 0xFFFFFFFF;
    item.FileNameLength = uint16_t(std::min<size_t>(stored.size(), 0xFFFF));
    item.ExternalAttributes = attributes;
}

}  // namespace sorvel
