// Extraction: ExtractFiles and the extraction of one item below the target directory. A stored name is
// made safe before it meets the disk, and an existing file is replaced only by a complete new one.
#include <algorithm>
#include <memory>
#include <optional>

#include "engine/BaseArchiver.h"
#include "engine/ExtractPrefetch.h"
#include "engine/ItemIO.h"
#include "engine/SafeTargetPath.h"
#include "engine/VisibleName.h"
#include "format/Errors.h"
#include "format/ItemText.h"
#include "platform/DosDateTime.h"
#include "platform/FileAttributes.h"
#include "platform/FlushBatch.h"
#include "platform/Files.h"
#include "platform/LinkResolver.h"
#include "platform/Links.h"
#include "format/ItemTimes.h"
#include "platform/Paths.h"
#include "platform/PendingFile.h"

namespace sorvel {

namespace {


uint32_t ItemDosDateTime(const TDirItem& item) { return (uint32_t(item.LastModDate) << 16) | item.LastModTime; }

// Why a link item is not made.
std::string LinkRefusal(const std::string& path, const std::string& text) {
    return "Link \"" + VisibleName(path) + "\" -> \"" + VisibleName(text) +
           "\" refused: it leads outside the target directory";
}

// Where the file of one item goes: the open directory that will hold it, its name there, and its path
// below the target (relative) and as a whole (for events and messages).
struct TFileTarget {
    const TDirectoryHandle* Dir = nullptr;  // the cache's, or OwnDir
    TDirectoryHandle OwnDir;
    std::string Leaf;
    std::string Relative;
    std::string Path;
};

}  // namespace

void TBaseArchiver::ExtractFiles() {
    CheckActive();
    CheckNoUpdate();
    MarkItemsByMasks();
    ProcessItems(poExtract);
}

void TBaseArchiver::ReportNameChange(int Index, const std::string& Name) {
    // The item is still made, under the name it was read as; the user hears what was changed.
    const uint8_t changes = m_dirManager->Directory().ItemPtr(Index).NameChanges;
    if (changes == kNameKept) return;
    const std::string shown = VisibleName(Name);
    ReportSourceProblem(shown, "Name \"" + shown + "\" was changed: " + NameChangeText(changes), poExtract);
}

TExtractResult TBaseArchiver::ExtractOneItem(int Index, const std::string& TargetDir) {
    std::string name;
    uint32_t attributes;
    uint32_t itemDate;
    std::time_t modTime;
    {
        const TDirItem& item = m_dirManager->Directory().ItemPtr(Index);
        name = item.FileName;
        attributes = item.ExternalAttributes;
        itemDate = ItemDosDateTime(item);
        modTime = ItemModificationTime(item);
        const std::string comment = item.Comment;
        // Nothing is created for an item that cannot be read.
        CheckReadableMethod(item, m_fileName);
        DoExtractFile(name, attributes, comment);
    }
    // A name ending in a separator can only be a directory, whatever its attributes say.
    const bool isDirectory = (attributes & faDirectory) != 0 || (!name.empty() && IsPathDelimiter(name.back()));
    if (m_passwordWait.Awaiting) {
        // Nothing is created before a password is accepted: directories wait, an encrypted item's
        // password is settled before its directories are made.
        if (isDirectory) {
            m_passwordWait.Directories.push_back(Index);
            return TExtractResult::Done;
        }
        const TDirItem& item = m_dirManager->Directory().ItemPtr(Index);
        if (item.IsEncrypted() && !IsNativeItem(item)) {
            // Skipped, and reported through the password event.
            if (!AcceptItemPassword(Index)) return TExtractResult::Skipped;
            m_passwordWait.Awaiting = false;
            const std::vector<int32_t> waiting = std::move(m_passwordWait.Directories);
            m_passwordWait.Directories.clear();
            for (int32_t d : waiting) ExtractOneItem(d, TargetDir);
        }
    }
    const bool isLink = !isDirectory && ((attributes >> 16) & kPosixTypeMask) == kPosixTypeSymbolicLink;
    const bool createDirs = m_options.CreateDirs();
    const std::string prefix = IncludeTrailingPathDelimiter(TargetDir);

    // The handler's name is held to the same rule as the stored one.
    std::optional<std::vector<std::string>> segments = SafeNameSegments(name);
    if (!segments || (!isDirectory && segments->empty()))
        throw EDZVException(isDirectory ? TNativeError::CannotCreateDirectory : TNativeError::CannotCreateFile, m_fileName,
                            {prefix + name});
    if (isDirectory && !createDirs) return TExtractResult::Done;
    if (!createDirs) segments = std::vector<std::string>{segments->back()};  // every item lands in T itself

    std::optional<TTargetDirCache> ownDirs;  // made only outside a run: it reads the open-file limit
    TTargetDirCache& dirs = m_targetDirs ? *m_targetDirs : ownDirs.emplace();
    const TDirectoryHandle* root = dirs.CachedRoot(TargetDir);
    if (!root) {
        if (createDirs && !TargetDir.empty() && !ForceDirectories(TargetDir))
            throw EDZVException(TNativeError::CannotCreateDirectory, m_fileName, {TargetDir});
        root = &dirs.OpenRoot(TargetDir);
    }
    if (!root->Valid()) {
        if (createDirs) throw EDZVException(TNativeError::CannotCreateDirectory, m_fileName, {TargetDir});
        throw EDZVException(TNativeError::CannotCreateFile, m_fileName, {prefix + segments->back()});
    }
    const size_t dirCount = isDirectory ? segments->size() : segments->size() - 1;
    TFileTarget target;
    target.Dir = &dirs.Below(*segments, dirCount, createDirs);
    // An item that is not made leaves none of the directories made for it.
    struct TMadeDirectories {
        TTargetDirCache& Dirs;
        bool Keep = false;
        ~TMadeDirectories() {
            if (!Keep) Dirs.RemoveMadeDirectories();
        }
    } made{dirs};
    if (!target.Dir->Valid())
        throw EDZVException(TNativeError::CannotCreateDirectory, m_fileName, {prefix + JoinSegments(*segments, dirCount)});
    if (isDirectory) {
        ReportNameChange(Index, name);
        // Its time (and mode) once the run has written what goes into it.
        std::optional<uint32_t> stamped;
        if (m_options.SetAttributes()) stamped = attributes;
        dirs.RememberDirectory(*segments, modTime, stamped);
        made.Keep = true;
        return TExtractResult::Done;
    }

    target.Leaf = segments->back();
    target.Relative = JoinSegments(*segments, segments->size());
    target.Path = prefix + target.Relative;

    // A file of the same name waiting in the flush batch goes in place first, so that it is met as before.
    if (m_flushBatch && m_flushBatch->Holds(*target.Dir, target.Leaf) && !CompleteFlushBatch())
        return TExtractResult::Cancelled;
    if (const std::optional<TEntryState> existing = target.Dir->Entry(target.Leaf)) {
        if (existing->IsDirectory) throw EDZVException(TNativeError::CannotCreateFile, m_fileName, {target.Path});
        if (!m_options.ReplaceReadOnly() && !existing->IsSymbolicLink && !existing->OwnerWritable)
            return TExtractResult::Skipped;
        switch (m_options.OverwriteMode()) {
            case omPrompt: {
                std::string dest = target.Path;
                bool confirm = false;
                DoConfirmOverwrite(target.Relative, dest, confirm);
                if (!confirm) return TExtractResult::Skipped;
                if (dest != target.Path) {
                    // A new destination must stay below the target like any stored name.
                    std::optional<std::vector<std::string>> destSegments;
                    if (dest.compare(0, prefix.size(), prefix) == 0)
                        destSegments = SafeNameSegments(std::string_view(dest).substr(prefix.size()));
                    if (!destSegments || destSegments->empty())
                        throw EDZVException(TNativeError::CannotCreateFile, m_fileName, {dest});
                    target.OwnDir = OpenBelow(*root, *destSegments, destSegments->size() - 1, createDirs);
                    target.Dir = &target.OwnDir;
                    target.Leaf = destSegments->back();
                    target.Relative = JoinSegments(*destSegments, destSegments->size());
                    target.Path = prefix + target.Relative;
                    segments = std::move(destSegments);
                    if (!target.Dir->Valid() || target.Dir->Entry(target.Leaf).value_or(TEntryState{}).IsDirectory)
                        throw EDZVException(TNativeError::CannotCreateFile, m_fileName, {target.Path});
                }
                break;
            }
            case omAlways: break;
            case omNever: return TExtractResult::Skipped;
            case omIfNewer:
                if (itemDate <= DateTimeToDos(existing->ModificationTime)) return TExtractResult::Skipped;
                break;
            case omIfOlder:
                if (itemDate >= DateTimeToDos(existing->ModificationTime)) return TExtractResult::Skipped;
                break;
        }
    }

    ReportNameChange(Index, name);
    if (isLink) {
        // The link's text is its data. It is made only when it stays below the target; it is never
        // written as a regular file holding the text.
        constexpr uint64_t kLongestLinkText = 4096;  // PATH_MAX: no system makes a longer link
        if (m_dirManager->Directory().ItemPtr(Index).UncompressedSize64() > kLongestLinkText) {
            ReportSourceProblem(name, LinkRefusal(target.Path, "(more than 4096 bytes)"), poExtract);
            return TExtractResult::Skipped;
        }
        TMemoryStream text;
        const TExtractResult read = DecodeItem(Index, text);
        if (read == TExtractResult::Skipped || read == TExtractResult::Cancelled) return read;
        const std::string linkText(text.Data().begin(), text.Data().end());
        // Judged against what lies below the target now, chains of links included (a link of this run, of
        // an earlier run or planted by someone else): a link is made only when following it stays inside.
        const std::vector<std::string> linkDir(segments->begin(), segments->end() - 1);
        if (!LinkStaysBeneath(*root, linkDir, linkText)) {
            ReportSourceProblem(name, LinkRefusal(target.Path, linkText), poExtract);
            return TExtractResult::Skipped;
        }
        if (PlaceSymbolicLink(target.Dir->Fd(), target.Leaf, linkText, modTime) != 0)
            throw EDZVException(TNativeError::CannotCreateFile, m_fileName, {target.Path});
        made.Keep = true;
        return read;
    }

    // The new bytes go to a temporary file beside the target; the old file is replaced only when the
    // item decoded (or is kept damaged on request), so a bad item, a wrong password, a cancel or a full
    // disk never cost the user's copy.
    std::unique_ptr<TPendingFile> pending;
    // An item decoded ahead may have been written by the worker too, to a file without a name: it takes the
    // temporary file's place (and, should the item fail, vanishes as that one would be removed).
    TDecodedItem* ahead = DecodedAhead(Index);
    const bool adopted = ahead && ahead->File;
    if (adopted) {
        TExtractPrefetch& prefetch = *m_itemReader->Prefetch();
        THandleStream file = prefetch.TakeFile(*ahead);
        file.SetDisplayName(target.Path);
        const std::optional<TFileStamp> stamped = ahead->FileFailed ? std::nullopt : ahead->Stamped;
        pending = std::make_unique<TPendingFile>(*target.Dir, target.Leaf, std::move(file), stamped,
                                                 ahead->ModeStamped, prefetch.DirectoryFd());
        ahead->FileIsOutput = true;
    } else {
        try {
            pending = std::make_unique<TPendingFile>(*target.Dir, target.Leaf, target.Path);
        } catch (const EStreamError&) {
            throw EDZVException(TNativeError::CannotCreateFile, m_fileName, {target.Path});
        }
    }
    // While it is the output, the item's replay writes nothing (ExtractPrefetch's WriteDecodedItem).
    struct TOutputScope {
        TDecodedItem* Item;
        ~TOutputScope() {
            if (Item) Item->FileIsOutput = false;
        }
    } outputScope{adopted ? ahead : nullptr};
    const TExtractResult result = DecodeItem(Index, pending->Stream());
    // No file for a skipped or cancelled item.
    if (result == TExtractResult::Skipped || result == TExtractResult::Cancelled) return result;
    std::optional<uint32_t> applied;
    if (m_options.SetAttributes()) applied = attributes;
    // Flushed files wait for the others of their batch: one wait for the disk instead of one per file.
    if (m_flushBatch) {
        pending->Prepare(modTime, applied, dirs.Umask());
        const int64_t size = pending->Stream().Position();
        if (m_flushBatch->Add(pending, uint64_t(std::max<int64_t>(size, 0)), target.Path)) {
            made.Keep = true;  // the batch has the file now
            return result;
        }
    }
    if (!pending->Finish(modTime, applied, dirs.Umask(), m_options.FlushBuffers()))
        throw EDZVException(TNativeError::CannotCreateFile, m_fileName, {target.Path});
    made.Keep = true;
    return result;
}

}  // namespace sorvel
