/*
 * Gives list, info and test their rows. SelectItems runs the engine's search once per mask and
 * keeps only indices, and ListedItemAt then builds one row at a time from an index by reading the
 * directory entry directly. ListedName and ListedType format the name and kind of each row.
 */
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
    // With no masks the single mask "*.*" is searched.
    const std::vector<std::string> masks = Masks.empty() ? std::vector<std::string>{"*.*"} : Masks;
    TDZVArchiveItem item;
    for (const std::string& mask : masks) {
        for (bool found = Engine.FindFirst(mask, item, kEveryItem); found; found = Engine.FindNext(item)) {
            // The password check entry is hidden unless the caller asks for it.
            if (!IncludeCheckEntry && IsCheckEntry(item)) continue;
            selected.push_back(item.Handle.Index);
        }
    }
    // One mask finds each item once and in order; several may find one item more than once.
    if (masks.size() > 1) {
        // Sorting and then removing duplicates returns each index once in archive order; for
        // example {3, 5, 3, 7} becomes {3, 5, 7}.
        std::sort(selected.begin(), selected.end());
        selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    }
    return selected;
}

TListedItem ListedItemAt(TCliArchiver& Engine, int32_t Index, bool WithLinkTargets) {
    TListedItem listed;
    // Index must be valid in the directory, because the entry is read by position without a
    // search.
    const TDirItem& entry = Engine.DirManager()->Directory().ItemPtr(Index);
    FillArchiveItem(entry, listed.Item);
    // The row keeps the index it was built from.
    listed.Item.Handle.Index = Index;
    listed.Method = entry.Method;
    listed.PosixMode = entry.PosixMode();
    listed.Directory = entry.IsDirectory();
    // A directory never counts as a link, even when its entry also reports a symbolic link.
    listed.IsLink = !entry.IsDirectory() && entry.IsSymbolicLink();
    // Set for every row whenever the engine reports a foreign archive kind.
    listed.Foreign = !Engine.ForeignKind().empty();
    // The link text is decoded only for links, and only when the caller asks for it.
    if (listed.IsLink && WithLinkTargets) listed.LinkTarget = Engine.SymbolicLinkText(Index);
    return listed;
}

std::string ListedName(const std::string& StoredName, bool Directory) {
    std::string name = StoredName;  // "/" separators; a "\\" is part of a POSIX name
    // A directory "docs" becomes "docs/", "docs/" stays as it is, and an empty name becomes "/".
    if (Directory && (name.empty() || name.back() != '/')) name += '/';
    return name;
}

std::string ListedName(const TListedItem& Listed) { return ListedName(ItemPathName(Listed.Item), Listed.Directory); }

// The directory check comes first, so a directory that is also a link reads "directory".
std::string ListedType(bool Directory, bool Link) { return Directory ? "directory" : Link ? "link" : "file"; }

std::string ListedType(const TListedItem& Listed) { return ListedType(Listed.Directory, Listed.IsLink); }

}  // namespace sorvel::cli
