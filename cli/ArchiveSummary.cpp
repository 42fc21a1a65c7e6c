#include "cli/ArchiveSummary.h"

#include <algorithm>

#include "cli/CliArchiver.h"
#include "cli/ItemText.h"
#include "engine/PasswordCheck.h"
#include "engine/SplitVolumes.h"

namespace sorvel::cli {

namespace {

constexpr int kEveryItem = 63;  // the search attributes of the contents list: all items

bool IsCheckEntry(const TDZVArchiveItem& Item) { return IsPasswordCheckEntry(Item.StoredPath, Item.FileName); }

}  // namespace

std::vector<int32_t> SelectItems(TCliArchiver& Engine, const std::vector<std::string>& Masks, bool IncludeCheckEntry) {
    std::vector<int32_t> selected;
    const std::vector<std::string> masks = Masks.empty() ? std::vector<std::string>{"*.*"} : Masks;
    TDZVArchiveItem item;
    for (const std::string& mask : masks) {
        for (bool found = Engine.FindFirst(mask, item, kEveryItem); found; found = Engine.FindNext(item)) {
            if (!IncludeCheckEntry && IsCheckEntry(item)) continue;
            selected.push_back(item.Handle.Index);
        }
    }
    // One mask finds each item once and in order; several may find one item more than once.
    if (masks.size() > 1) {
        std::sort(selected.begin(), selected.end());
        selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    }
    return selected;
}

TListedItem ListedItemAt(TCliArchiver& Engine, int32_t Index, bool WithLinkTargets) {
    TListedItem listed;
    const TDirItem& entry = Engine.DirManager()->Directory().ItemPtr(Index);
    FillArchiveItem(entry, listed.Item);
    listed.Item.Handle.Index = Index;
    listed.Method = entry.Method;
    listed.PosixMode = entry.PosixMode();
    listed.Directory = entry.IsDirectory();
    listed.IsLink = !entry.IsDirectory() && entry.IsSymbolicLink();
    if (listed.IsLink && WithLinkTargets) listed.LinkTarget = Engine.SymbolicLinkText(Index);
    return listed;
}

std::string ListedName(const std::string& StoredName, bool Directory) {
    std::string name = StoredName;  // "/" separators; a "\\" is part of a POSIX name
    if (Directory && (name.empty() || name.back() != '/')) name += '/';
    return name;
}

std::string ListedName(const TListedItem& Listed) { return ListedName(ItemPathName(Listed.Item), Listed.Directory); }

std::string ListedType(bool Directory, bool Link) { return Directory ? "directory" : Link ? "link" : "file"; }

std::string ListedType(const TListedItem& Listed) { return ListedType(Listed.Directory, Listed.IsLink); }

std::string FlavourText(TCliArchiver& Engine) {
    if (const std::string kind = Engine.ForeignKind(); !kind.empty()) return kind;
    return Engine.DirManager() && !Engine.DirManager()->IsNativeArchive() ? "zip" : "native";
}

TArchiveSummary Summarize(TCliArchiver& Engine, const std::string& Archive) {
    TArchiveSummary s;
    s.Archive = Archive;
    s.Flavour = FlavourText(Engine);
    s.Comment = Engine.ArchiveComment();
    s.Tag = ParseArchiveTag(s.Comment);
    s.Tagged = IsArchiveTag(s.Tag);
    s.Algorithms = UsedAlgorithms(Engine);
    s.Protection = ArchiveProtection(Engine);

    const TDZVDirManager& manager = *Engine.DirManager();
    const TDZVDirArray& directory = manager.Directory();
    for (int32_t i = 0; i < directory.Count(); ++i) {
        const TDirItem& item = directory.ItemPtr(i);
        if (IsPasswordCheckEntry(item.FileName)) {
            s.HasCheckEntry = true;
            s.CheckEntryEncrypted = item.IsEncrypted();
            continue;
        }
        ++s.Items;
        if (item.IsDirectory()) {
            ++s.Directories;
        } else {
            ++s.Files;
            s.EncryptedItems += item.IsEncrypted();
        }
        s.Size += item.UncompressedSize64();
        s.Packed += item.CompressedSize64();
    }
    const int64_t lastDisk = manager.IsZip64() ? int64_t(manager.Zip64EndRecord().DiskNumber)
                                               : int64_t(manager.EndRecord().DiskNumber);
    s.Volumes = lastDisk + 1;
    switch (Engine.SpanningMode()) {
        case smNone: s.Spanning = "none"; break;
        case smSplitting: s.Spanning = "split"; break;
        case smSpanning: s.Spanning = "spanned"; break;
    }
    s.Recovered = DirectoryRecovered(Engine);
    const TSplitVolume volume = RecognizeSplitVolume(Archive);
    if (volume.IsVolume) {
        s.VolumeNumber = volume.Number;
        s.SetName = volume.SetName;
        s.VolumeFiles = volume.Volumes;
        // A volume other than the last holds no end record: the set's tells how many there are.
        s.Volumes = volume.VolumeCount;
        if (s.Spanning == "none") s.Spanning = "split";
    }
    // The stub is what lies in front of the first local header of the first volume.
    s.StubSize = manager.StubOffset();
    if (s.StubSize == 0 && directory.Count() > 0) {
        uint64_t first = UINT64_MAX;
        for (int32_t i = 0; i < directory.Count(); ++i)
            if (directory.ItemPtr(i).VolumeNumber() == 0)
                first = std::min(first, directory.ItemPtr(i).LocalHeaderOffset64());
        if (first != UINT64_MAX) s.StubSize = int64_t(first);
    }
    return s;
}

}  // namespace sorvel::cli
