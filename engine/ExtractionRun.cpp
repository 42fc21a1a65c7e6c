// One extraction run and the steps of one item. A stored name is made safe before it meets the disk, and an
// existing file is replaced only by a complete new one.
#include "engine/ExtractionRun.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "engine/ExtractPrefetch.h"
#include "engine/SafeTargetPath.h"
#include "engine/VisibleName.h"
#include "engine/ZipKeysAhead.h"
#include "format/DirArray.h"
#include "format/Errors.h"
#include "format/ItemText.h"
#include "format/ItemTimes.h"
#include "format/LocalHeader.h"
#include "format/StoredNames.h"
#include "platform/DosDateTime.h"
#include "platform/FileAttributes.h"
#include "platform/Files.h"
#include "platform/FlushBatch.h"
#include "platform/HandleStream.h"
#include "platform/LinkResolver.h"
#include "platform/Links.h"
#include "platform/OpenFileLimit.h"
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

}  // namespace

// The item as the extract-file event left it.
struct TExtractionRun::TItemFacts {
    std::string Name;
    uint32_t Attributes = 0;
    uint32_t DosDate = 0;
    std::time_t ModTime = 0;
    bool IsDirectory = false;
    bool IsLink = false;
    bool Encrypted = false;
    bool WaitsForPassword = false;  // its kind's password is settled before anything is created
};

// Where the file of one item goes: the open directory that will hold it, its name there, its segments and
// its path below the target (relative) and as a whole (for events and messages).
struct TExtractionRun::TFileTarget {
    const TDirectoryHandle* Root = nullptr;
    const TDirectoryHandle* Dir = nullptr;  // the cache's, or OwnDir
    TDirectoryHandle OwnDir;
    std::vector<std::string> Segments;
    std::string Leaf;
    std::string Relative;
    std::string Path;
};

// A file decoded under a temporary name, not yet in place (no file for a skipped or cancelled item).
struct TExtractionRun::TWrittenFile {
    TExtractResult Result = TExtractResult::Done;
    std::unique_ptr<TPendingFile> File;
};

TExtractionRun::TExtractionRun(IExtractionHost& Host, const TExtractionSettings& Settings, TItemReader& Reader,
                               TStream& Archive, TRunCounts& Counts)
    : m_host(Host), m_settings(Settings), m_reader(Reader), m_archive(Archive), m_counts(Counts) {
    const bool flush = m_host.RunOptions().FlushBuffers();
    // An extraction may hold a file open for every file waiting to be flushed or written ahead, and a
    // directory for every one kept: room for them all before the flusher and the workers start.
    ReserveDescriptorTable(kDescriptorReserve + TTargetDirCache::kKeptDirectories + TExtractPrefetch::kMaxJobs +
                           (flush ? TFlushBatch::kMaxFiles : 0));
    if (flush) m_flush = std::make_unique<TFlushBatch>();
    StartPrefetch(Archive);
    // The items' headers and small data come from pieces of the archive read at once (one archive file only;
    // a run started by an event handler leaves that of its caller alone).
    if (m_settings.SingleFile && !m_reader.ReadsAhead()) {
        m_reader.SetReadAhead(true);
        m_ownsReadAhead = true;
    }
    // A wrong password for a ZIP archive's encrypted items must not leave their directories behind: until a
    // password is accepted, nothing is created.
    const TDZVDirArray& items = m_host.RunItems();
    for (int32_t i = 0; i < items.Count(); ++i) {
        const TDirItem& item = items.ItemPtr(i);
        if (!item.Marked || !item.IsEncrypted() || !m_reader.KindOf(item).WaitsForPassword()) continue;
        try {
            m_awaitingPassword = !m_host.PasswordOpensItem(i);
        } catch (const std::exception&) {
            m_awaitingPassword = false;  // a damaged item reports itself in its turn
        }
        break;
    }
}

TExtractionRun::~TExtractionRun() {
    if (m_ownsReadAhead) m_reader.SetReadAhead(false);
    EndPrefetch();
}

void TExtractionRun::StartPrefetch(TStream& Archive) {
    // The next items are decoded on the workers while the current file is written (one archive file only:
    // reading ahead must never ask for a volume). A run started by an event handler of another run leaves
    // that run's workers alone.
    if (m_settings.Threads <= 1 || !m_settings.SingleFile || m_reader.Prefetch()) return;
    try {
        m_prefetch = std::make_unique<TExtractPrefetch>(m_settings.Threads);
        // A single archive file open as such: the workers read the items themselves.
        if (const auto* file = dynamic_cast<const THandleStream*>(&Archive)) m_prefetch->ReadArchive(*file);
        m_reader.SetPrefetch(m_prefetch.get());
    } catch (const std::system_error&) {
        m_prefetch.reset();  // no threads to be had: every item is decoded in its turn
        return;
    }
    // The workers write the files of the items they decode, too, in the target's file system: known at once
    // when the target exists, else once the first item made it.
    if (const TDirectoryHandle root = TDirectoryHandle::Open(m_settings.TargetDir); root.Valid())
        m_prefetch->UseDirectory(root);
}

void TExtractionRun::EndPrefetch() {
    if (!m_prefetch) return;
    m_reader.SetPrefetch(nullptr);
    m_reader.SetZipKeysAhead(nullptr);
    m_prefetch.reset();
    m_keysAhead.reset();
}

bool TExtractionRun::PrefetchKeys(const TDirItem& Item, uint8_t Strength, const std::string& Password) {
    if (!m_keysAhead) {
        try {
            m_keysAhead = std::make_unique<TZipKeysAhead>(m_settings.Threads);
        } catch (const std::system_error&) {
            return false;  // no threads to be had: every key is derived in its turn
        }
        m_reader.SetZipKeysAhead(m_keysAhead.get());
    }
    if (!m_keysAhead->HasRoom()) return false;
    try {
        const uint64_t offset = Item.LocalHeaderOffset64();
        const uint8_t* raw = m_prefetch->Archive.Get(m_archive, offset, TLocalHeader::Size);
        if (!raw) return true;
        TLEReader r(raw, TLocalHeader::Size);
        const TLocalHeader local = TLocalHeader::Read(r);
        const uint64_t data = offset + TLocalHeader::Size + local.FileNameLength + local.ExtraFieldLength;
        const uint8_t* salt = m_prefetch->Archive.Get(m_archive, data, ZipAesSaltSize(Strength));
        if (salt) m_keysAhead->Submit(offset, salt, Strength, Password);
    } catch (const std::exception&) {
        // read in its turn, where the failure is reported
    }
    return true;
}

void TExtractionRun::BeforeItem(int32_t From) {
    if (!m_prefetch) return;
    if (!m_prefetch->HasDirectory())
        if (const TDirectoryHandle* root = m_dirs.CachedRoot(m_settings.TargetDir)) m_prefetch->UseDirectory(*root);
    PrefetchFrom(From);
}

bool TExtractionRun::AfterItem() {
    if (!m_flush) return true;
    // Files whose data the flusher made durable go in place; the lost ones are told as soon as it finds them,
    // so that an Abort comes early.
    bool goOn = ReportFlushFailures(m_flush->PlaceFlushed());
    if (m_flush->Full() && !CompleteFlushBatch()) goOn = false;
    return goOn;
}

bool TExtractionRun::Finish() {
    EndPrefetch();  // a cancel or abort stops the workers here
    bool goOn = true;
    // The files extracted so far reach the disk even when the run was cancelled or aborted.
    if (m_flush && !m_flush->Empty() && !CompleteFlushBatch()) goOn = false;
    // Directory times and modes last: every file written into a directory (or renamed into it by the flush
    // batch above) has changed its time.
    m_dirs.StampDirectories(m_dirs.Umask());
    return goOn;
}

TExtractResult TExtractionRun::Extract(int32_t Index) {
    const TItemFacts item = Facts(Index);
    const TDirItem& stored = m_host.RunItems().ItemPtr(Index);
    if (const std::string refusal = m_reader.KindOf(stored).Refusal(stored); !refusal.empty()) {
        m_host.TellProblem(item.Name, refusal);
        return TExtractResult::Skipped;
    }
    if (const std::optional<TExtractResult> waited = WaitForPassword(Index, item)) return *waited;
    std::optional<TFileTarget> target = ResolveTarget(Index, item);
    if (!target) return TExtractResult::Done;
    // An item that is not made leaves none of the directories made for it.
    struct TMadeDirectories {
        TTargetDirCache& Dirs;
        bool Keep = false;
        ~TMadeDirectories() {
            if (!Keep) Dirs.RemoveMadeDirectories();
        }
    } made{m_dirs};
    if (const std::optional<TExtractResult> kept = DecideOverwrite(item, *target)) return *kept;
    ReportNameChange(Index, item.Name);
    TExtractResult result = TExtractResult::Done;
    if (item.IsLink) {
        result = RestoreLink(Index, item, *target);
    } else {
        TWrittenFile written = WriteFile(Index, *target);
        if (written.File) PlaceFile(std::move(written.File), item, *target);
        result = written.Result;
    }
    made.Keep = result != TExtractResult::Skipped && result != TExtractResult::Cancelled;
    return result;
}

TExtractionRun::TItemFacts TExtractionRun::Facts(int32_t Index) {
    TItemFacts facts;
    const TDirItem& item = m_host.RunItems().ItemPtr(Index);
    facts.Name = item.FileName;
    facts.Attributes = item.ExternalAttributes;
    facts.DosDate = ItemDosDateTime(item);
    facts.ModTime = ItemModificationTime(item);
    facts.Encrypted = item.IsEncrypted();
    const TItemKind& kind = m_reader.KindOf(item);
    facts.WaitsForPassword = kind.WaitsForPassword();
    const std::string comment = item.Comment;
    // Nothing is created for an item that cannot be read.
    kind.CheckReadable(item, m_settings.ArchiveName);
    m_host.AskExtractFile(facts.Name, facts.Attributes, comment);
    // A name ending in a separator can only be a directory, whatever its attributes say.
    facts.IsDirectory = AttributesMarkDirectory(facts.Attributes) || (!facts.Name.empty() && IsPathDelimiter(facts.Name.back()));
    facts.IsLink = !facts.IsDirectory && ((facts.Attributes >> 16) & kPosixTypeMask) == kPosixTypeSymbolicLink;
    return facts;
}

std::optional<TExtractResult> TExtractionRun::WaitForPassword(int32_t Index, const TItemFacts& Item) {
    if (!m_awaitingPassword) return std::nullopt;
    // Directories wait; an encrypted item's password is settled before its directories are made.
    if (Item.IsDirectory) {
        m_waitingDirectories.push_back(Index);
        return TExtractResult::Done;
    }
    if (!Item.Encrypted || !Item.WaitsForPassword) return std::nullopt;
    // Skipped, and reported through the password event.
    if (!m_host.AskItemPassword(Index)) return TExtractResult::Skipped;
    m_awaitingPassword = false;
    const std::vector<int32_t> waiting = std::exchange(m_waitingDirectories, {});
    for (int32_t d : waiting) Extract(d);
    return std::nullopt;
}

std::optional<TExtractionRun::TFileTarget> TExtractionRun::ResolveTarget(int32_t Index, const TItemFacts& Item) {
    const std::string& archive = m_settings.ArchiveName;
    const std::string& targetDir = m_settings.TargetDir;
    const bool createDirs = m_host.RunOptions().CreateDirs();
    // The handler's name is held to the same rule as the stored one.
    std::optional<std::vector<std::string>> segments = SafeNameSegments(Item.Name);
    if (!segments || (!Item.IsDirectory && segments->empty()))
        throw EDZVException(Item.IsDirectory ? TNativeError::CannotCreateDirectory : TNativeError::CannotCreateFile,
                            archive, {targetDir + Item.Name});
    if (Item.IsDirectory && !createDirs) return std::nullopt;
    if (!createDirs) segments = std::vector<std::string>{segments->back()};  // every item lands in the target itself

    TFileTarget target;
    target.Root = m_dirs.CachedRoot(targetDir);
    if (!target.Root) {
        if (createDirs && !ForceDirectories(targetDir))
            throw EDZVException(TNativeError::CannotCreateDirectory, archive, {targetDir});
        target.Root = &m_dirs.OpenRoot(targetDir);
    }
    if (!target.Root->Valid()) {
        if (createDirs) throw EDZVException(TNativeError::CannotCreateDirectory, archive, {targetDir});
        throw EDZVException(TNativeError::CannotCreateFile, archive, {targetDir + segments->back()});
    }
    const size_t dirCount = Item.IsDirectory ? segments->size() : segments->size() - 1;
    target.Dir = &m_dirs.Below(*segments, dirCount, createDirs);
    if (!target.Dir->Valid()) {
        m_dirs.RemoveMadeDirectories();
        throw EDZVException(TNativeError::CannotCreateDirectory, archive, {targetDir + JoinSegments(*segments, dirCount)});
    }
    if (Item.IsDirectory) {
        ReportNameChange(Index, Item.Name);
        // Its time (and mode) once the run has written what goes into it.
        std::optional<uint32_t> stamped;
        if (m_host.RunOptions().SetAttributes()) stamped = Item.Attributes;
        m_dirs.RememberDirectory(*segments, Item.ModTime, stamped);
        return std::nullopt;
    }
    target.Leaf = segments->back();
    target.Relative = JoinSegments(*segments, segments->size());
    target.Path = targetDir + target.Relative;
    target.Segments = std::move(*segments);
    return target;
}

std::optional<TExtractResult> TExtractionRun::DecideOverwrite(const TItemFacts& Item, TFileTarget& Target) {
    const std::string& archive = m_settings.ArchiveName;
    const TDZVOptions& options = m_host.RunOptions();
    // A file of the same name waiting in the flush batch goes in place first, so that it is met as before.
    if (m_flush && m_flush->Holds(*Target.Dir, Target.Leaf) && !CompleteFlushBatch()) return TExtractResult::Cancelled;
    const std::optional<TEntryState> existing = Target.Dir->Entry(Target.Leaf);
    if (!existing) return std::nullopt;
    if (existing->IsDirectory) throw EDZVException(TNativeError::CannotCreateFile, archive, {Target.Path});
    if (!options.ReplaceReadOnly() && !existing->IsSymbolicLink && !existing->OwnerWritable)
        return TExtractResult::Skipped;
    switch (m_host.RunOverwriteMode()) {
        case omPrompt: {
            std::string dest = Target.Path;
            if (!m_host.AskOverwrite(Target.Relative, dest)) return TExtractResult::Skipped;
            if (dest == Target.Path) break;
            // A new destination must stay below the target like any stored name.
            const std::string& prefix = m_settings.TargetDir;
            std::optional<std::vector<std::string>> destSegments;
            if (dest.compare(0, prefix.size(), prefix) == 0)
                destSegments = SafeNameSegments(std::string_view(dest).substr(prefix.size()));
            if (!destSegments || destSegments->empty()) throw EDZVException(TNativeError::CannotCreateFile, archive, {dest});
            Target.OwnDir = OpenBelow(*Target.Root, *destSegments, destSegments->size() - 1, options.CreateDirs());
            Target.Dir = &Target.OwnDir;
            Target.Leaf = destSegments->back();
            Target.Relative = JoinSegments(*destSegments, destSegments->size());
            Target.Path = prefix + Target.Relative;
            Target.Segments = std::move(*destSegments);
            if (!Target.Dir->Valid() || Target.Dir->Entry(Target.Leaf).value_or(TEntryState{}).IsDirectory)
                throw EDZVException(TNativeError::CannotCreateFile, archive, {Target.Path});
            break;
        }
        case omAlways: break;
        case omNever: return TExtractResult::Skipped;
        case omIfNewer:
            if (Item.DosDate <= DateTimeToDos(existing->ModificationTime)) return TExtractResult::Skipped;
            break;
        case omIfOlder:
            if (Item.DosDate >= DateTimeToDos(existing->ModificationTime)) return TExtractResult::Skipped;
            break;
    }
    return std::nullopt;
}

TExtractResult TExtractionRun::RestoreLink(int32_t Index, const TItemFacts& Item, const TFileTarget& Target) {
    // The link's text is its data. It is made only when it stays below the target; it is never written as a
    // regular file holding the text.
    constexpr uint64_t kLongestLinkText = 4096;  // PATH_MAX: no system makes a longer link
    if (m_host.RunItems().ItemPtr(Index).UncompressedSize64() > kLongestLinkText) {
        m_host.TellProblem(Item.Name, LinkRefusal(Target.Path, "(more than 4096 bytes)"));
        return TExtractResult::Skipped;
    }
    TMemoryStream text;
    const TExtractResult read = m_host.DecodeInto(Index, text);
    if (read == TExtractResult::Skipped || read == TExtractResult::Cancelled) return read;
    const std::string linkText(text.Data().begin(), text.Data().end());
    const bool keptAbsolute = m_host.RunOptions().KeepAbsoluteLinks() && IsAbsoluteLinkText(linkText);
    // Judged against what lies below the target now, chains of links included (a link of this run, of an
    // earlier run or planted by someone else): a link is made only when following it stays inside.
    const std::vector<std::string> linkDir(Target.Segments.begin(), Target.Segments.end() - 1);
    if (!keptAbsolute && !LinkStaysBeneath(*Target.Root, linkDir, linkText)) {
        m_host.TellProblem(Item.Name, LinkRefusal(Target.Path, linkText));
        return TExtractResult::Skipped;
    }
    if (PlaceSymbolicLink(Target.Dir->Fd(), Target.Leaf, linkText, Item.ModTime) != 0)
        throw EDZVException(TNativeError::CannotCreateFile, m_settings.ArchiveName, {Target.Path});
    return read;
}

TExtractionRun::TWrittenFile TExtractionRun::WriteFile(int32_t Index, const TFileTarget& Target) {
    // The new bytes go to a temporary file beside the target; the old file is replaced only when the item
    // decoded (or is kept damaged on request), so a bad item, a wrong password, a cancel or a full disk never
    // cost the user's copy.
    TWrittenFile written;
    // An item decoded ahead may have been written by the worker too, to a file without a name: it takes the
    // temporary file's place (and, should the item fail, vanishes as that one would be removed).
    TDecodedItem* ahead = DecodedAhead(Index);
    const bool adopted = ahead && ahead->File;
    if (adopted) {
        TExtractPrefetch& prefetch = *m_reader.Prefetch();
        THandleStream file = prefetch.TakeFile(*ahead);
        file.SetDisplayName(Target.Path);
        const std::optional<TFileStamp> stamped = ahead->FileFailed ? std::nullopt : ahead->Stamped;
        written.File = std::make_unique<TPendingFile>(*Target.Dir, Target.Leaf, std::move(file), stamped,
                                                      ahead->ModeStamped, prefetch.DirectoryFd());
        ahead->FileIsOutput = true;
    } else {
        try {
            written.File = std::make_unique<TPendingFile>(*Target.Dir, Target.Leaf, Target.Path);
        } catch (const EStreamError&) {
            throw EDZVException(TNativeError::CannotCreateFile, m_settings.ArchiveName, {Target.Path});
        }
    }
    // While it is the output, the item's replay writes nothing (ExtractPrefetch's WriteDecodedItem).
    written.Result = [&] {
        if (!adopted) return m_host.DecodeInto(Index, written.File->Stream());
        try {
            const TExtractResult result = m_host.DecodeInto(Index, written.File->Stream());
            ahead->FileIsOutput = false;
            return result;
        } catch (...) {
            ahead->FileIsOutput = false;
            throw;
        }
    }();
    if (written.Result == TExtractResult::Skipped || written.Result == TExtractResult::Cancelled) written.File.reset();
    return written;
}

void TExtractionRun::PlaceFile(std::unique_ptr<TPendingFile> File, const TItemFacts& Item, const TFileTarget& Target) {
    const TDZVOptions& options = m_host.RunOptions();
    std::optional<uint32_t> applied;
    if (options.SetAttributes()) applied = Item.Attributes;
    // Flushed files wait for the others of their batch: one wait for the disk instead of one per file.
    if (m_flush) {
        File->Prepare(Item.ModTime, applied, m_dirs.Umask());
        const int64_t size = File->Stream().Position();
        if (m_flush->Add(File, uint64_t(std::max<int64_t>(size, 0)), Target.Path)) return;
    }
    if (!File->Finish(Item.ModTime, applied, m_dirs.Umask(), options.FlushBuffers()))
        throw EDZVException(TNativeError::CannotCreateFile, m_settings.ArchiveName, {Target.Path});
}

void TExtractionRun::ReportNameChange(int32_t Index, const std::string& Name) {
    // The item is still made, under the name it was read as; the user hears what was changed.
    const uint8_t changes = m_host.RunItems().ItemPtr(Index).NameChanges;
    if (changes == kNameKept) return;
    const std::string shown = VisibleName(Name);
    m_host.TellProblem(shown, "Name \"" + shown + "\" was changed: " + NameChangeText(changes));
}

bool TExtractionRun::CompleteFlushBatch() { return ReportFlushFailures(m_flush->Complete()); }

bool TExtractionRun::ReportFlushFailures(const std::vector<std::string>& Paths) {
    bool goOn = true;
    // A failed flush cannot be retried (the data are no longer at hand): Retry counts as Ignore.
    for (const std::string& path : Paths) {
        if (m_counts.Processed > 0) --m_counts.Processed;
        if (!m_host.TellFileLost(path)) goOn = false;
    }
    return goOn;
}

TDecodedItem* TExtractionRun::DecodedAhead(int32_t Index) {
    TExtractPrefetch* prefetch = m_reader.Prefetch();
    if (!prefetch) return nullptr;
    const TDirItem& item = m_host.RunItems().ItemPtr(Index);
    if (!m_reader.KindOf(item).DecodesAhead(item)) return nullptr;
    return prefetch->Take(item.LocalHeaderOffset64(), item.CompressedSize64(), item.UncompressedSize64(),
                          item.IsEncrypted() ? m_host.RunPassword() : std::string());
}

void TExtractionRun::PrefetchFrom(int32_t From) {
    TExtractPrefetch& prefetch = *m_prefetch;
    if (!prefetch.WantsMore()) return;
    const TDZVDirArray& items = m_host.RunItems();
    const std::string& password = m_host.RunPassword();
    // Every item is looked at once: the search goes on where the last one stopped.
    int32_t j = std::max(From, prefetch.NextIndex);
    for (; j < items.Count(); ++j) {
        const TDirItem& item = items.ItemPtr(j);
        if (!item.Marked || item.IsDirectory()) continue;
        const TItemKind& kind = m_reader.KindOf(item);
        const uint64_t stored = item.CompressedSize64(), plain = item.UncompressedSize64();
        if (!kind.DecodesAhead(item) || stored <= kItemDataHeaderSize ||
            stored + plain > TExtractPrefetch::kLargestItem) {
            // Of the other items only the keys of those that have them made ahead are: they are what costs.
            uint8_t strength = 0;
            if (!kind.DerivesKeyAhead(item, strength)) continue;
            if (password.empty() || !PrefetchKeys(item, strength, password)) break;
            continue;
        }
        // Without a password an encrypted item asks for one in its turn; the search waits for that turn, as the
        // answer most often opens the items after it too.
        if (item.IsEncrypted() && password.empty()) break;
        if (!prefetch.HasRoom(stored + plain)) break;
        // The worker writes the file too (a link's text is no file's content), and sets its time; its mode
        // only when the file need not stay private until a flush batch is complete.
        std::optional<TFileAhead> file;
        if (!item.IsSymbolicLink() && prefetch.WritesFiles()) {
            std::optional<uint32_t> attributes;
            if (m_host.RunOptions().SetAttributes()) attributes = item.ExternalAttributes;
            file = TFileAhead{TFileStamp{ItemModificationTime(item), attributes, m_dirs.Umask()}, !m_flush};
        }
        const std::string itemPassword = item.IsEncrypted() ? password : std::string();
        if (prefetch.ReadsArchive()) {
            // The worker reads the item itself.
            prefetch.SubmitAt(item.LocalHeaderOffset64(), item.LocalHeaderOffset64(), size_t(stored), plain,
                              itemPassword, file, kind.AheadDecode(item));
            continue;
        }
        const uint8_t* bytes = nullptr;
        try {
            const uint64_t offset = item.LocalHeaderOffset64();
            const uint8_t* raw = prefetch.Archive.Get(m_archive, offset, TLocalHeader::Size);
            if (!raw) continue;
            TLEReader r(raw, TLocalHeader::Size);
            const TLocalHeader local = TLocalHeader::Read(r);
            bytes = prefetch.Archive.Get(m_archive, offset + TLocalHeader::Size + local.FileNameLength +
                                                        local.ExtraFieldLength, size_t(stored));
        } catch (const std::exception&) {
            continue;  // read in its turn, where the failure is reported
        }
        if (!bytes) continue;
        prefetch.Submit(item.LocalHeaderOffset64(), bytes, size_t(stored), plain, itemPassword, file,
                        kind.AheadDecode(item));
    }
    prefetch.NextIndex = j;
}

}  // namespace sorvel
