// The disk search of AddFiles: directories listed by mask, the recursion rules, exclusions and the
// entry of each found file. Paths are resolved as strings; the current directory is never changed.
#include <algorithm>

#include "engine/ItemAdder.h"
#include "engine/DiskMasks.h"
#include "engine/VisibleName.h"
#include "format/DirManager.h"
#include "format/FormatConstants.h"
#include "format/Errors.h"
#include "format/ItemText.h"
#include "format/Mask.h"
#include "format/StoredNames.h"
#include "platform/CodePage.h"
#include "platform/DirSearch.h"
#include "platform/FileAttributes.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }
bool HasSeparator(std::string_view s) { return s.find_first_of("/\\") != std::string_view::npos; }

// The attribute filter of a directory search: an entry with hidden, system, volume or directory
// attributes is listed only when the filter names them.
bool PassesFilter(uint32_t attr, uint32_t filter) { return (attr & ~filter & faSpecialFiles) == 0; }

// A name matches the listing pattern also with an implied trailing dot ("*.*" finds README).
bool NameMatches(const TMask& pattern, const std::string& name) {
    return pattern.MatchName(name) || (name.find('.') == std::string::npos && pattern.MatchName(name + "."));
}

bool MatchesAnyMask(const std::string& path, bool isDir, const std::vector<std::string>& masks,
                    const std::string& base) {
    return std::any_of(masks.begin(), masks.end(),
                       [&](const std::string& m) { return FileMatchesMask(path, m, isDir, base); });
}

}  // namespace

void TItemAdder::SearchFiles(const std::string& Dir, const std::string& BaseDir, const std::string& Mask,
                             bool Recurse) {
    if (Mask.empty() || !m_search) return;
    const TResolvedMask resolved = ResolveMask(Mask, Dir);
    const std::string& r = resolved.Path;
    const bool wild = HasWildcard(Mask);

    // A mask that names one existing entry by its own path: that entry exactly (a directory with its
    // tree), never a namesake that differs in case.
    if (resolved.AsGiven && !wild) {
        std::optional<TSearchEntry> entry = LookUpEntry(r, Links());
        const bool isDir = entry && (entry->Attr & faDirectory) && !entry->IsLink;
        if (entry && (!isDir || (m_settings.Options->SearchAttr() & faDirectory))) {
            const std::string parent = IncludeTrailingPathDelimiter(AbsoluteDirectory(ExtractFilePath(r)));
            if (AddFoundEntry(parent, *entry) && isDir) SearchFiles(parent + entry->Name, BaseDir, "*.*", true);
            return;
        }
    }

    const uint16_t searchAttr = m_settings.Options->SearchAttr();
    const bool wantDirs = (searchAttr & faDirectory) != 0;
    const uint32_t fileAttr = searchAttr & ~faDirectory;
    const std::string listed = ExtractFilePath(r);
    const std::string namePart = ExtractFileName(r);

    // One listing serves the files and, when they live in the same directory, the subdirectories.
    int listError = 0;
    std::vector<TSearchEntry> specials;
    std::vector<TSearchEntry> entries = ListDirectory(listed, faSpecialFiles, Links(), &listError, &specials);
    if (listError != 0) m_host.TellUnreadableDirectory(listed, listError);
    const std::string listedDir = IncludeTrailingPathDelimiter(AbsoluteDirectory(listed));
    if (!namePart.empty()) {
        const TMask pattern(namePart);
        for (const TSearchEntry& e : entries) {
            if ((e.Attr & faDirectory) || !PassesFilter(e.Attr, fileAttr) || !(e.Attr & 0xFFFF & fileAttr)) continue;
            if (NameMatches(pattern, e.Name)) AddFoundEntry(listedDir, e);
        }
        // A pipe, socket or device the mask takes cannot be stored: named, never dropped in silence.
        for (const TSearchEntry& e : specials) {
            const std::string path = listedDir + e.Name;
            if (NameMatches(pattern, e.Name) && !MatchesAnyMask(path, false, m_search->Exclusions, m_search->Base))
                m_host.TellLeftOut(path, "\"" + VisibleName(path) + "\" is " + e.Special +
                                             ", which cannot be archived: left out");
        }
    }

    if (!wantDirs && !Recurse) return;
    std::string p = listed;
    if (resolved.Plain && AbsoluteDirectory(p).find(Dir) == std::string::npos)
        p = IncludeTrailingPathDelimiter(Dir);
    if (p != listed) {
        entries = ListDirectory(p, faSpecialFiles, Links(), &listError);
        if (listError != 0) m_host.TellUnreadableDirectory(p, listError);
    }
    const std::string pDir = IncludeTrailingPathDelimiter(AbsoluteDirectory(p));
    const TMask whole(r);
    for (const TSearchEntry& e : entries) {
        // Links to directories are not followed: a link back up the tree would never end the search.
        if (!(e.Attr & faDirectory) || e.IsLink || !PassesFilter(e.Attr, faHidden | faDirectory)) continue;
        const std::string sub = p + e.Name;
        if (MatchesAnyMask(pDir + e.Name, true, m_search->Exclusions, m_search->Base)) continue;
        if (wantDirs && (whole.MatchName(sub) || whole.MatchName(sub + "."))) {
            // A matching directory comes with its whole tree, whatever Recurse says.
            if (AddFoundEntry(pDir, e)) SearchFiles(pDir + e.Name, BaseDir, "*.*", true);
        } else if (Recurse) {
            if (!HasSeparator(Mask))
                SearchFiles(pDir + e.Name, BaseDir, Mask, true);
            else if (wild)
                SearchFiles(pDir + e.Name, BaseDir, namePart, true);
        }
    }
}

bool TItemAdder::AddFoundEntry(const std::string& Dir, const TSearchEntry& Entry) {
    const bool isDir = (Entry.Attr & faDirectory) != 0;
    const std::string full = IncludeTrailingPathDelimiter(Dir) + Entry.Name + (isDir ? "/" : "");
    const TAddSearch& search = *m_search;
    if (search.HasArchiveIdentity && Entry.Device == search.ArchiveDevice && Entry.Inode == search.ArchiveInode)
        return false;
    if (MatchesAnyMask(full, isDir, search.Exclusions, search.Base)) return false;
    if (!m_host.AskAddFile(full)) return true;
    const int index = AddOrReplaceItem(full, search.Base, true, &Entry);
    if (index >= 0) m_host.TellStoredName(Entry.Name, index);
    if (index >= 0 && MatchesAnyMask(full, isDir, m_settings.NoCompressionMasks, search.Base)) {
        TDirItem& item = m_directory.Directory().ItemPtr(index);
        item.ItemCompressionMode = 0;
        item.Method = kMethodStored;
    }
    return true;
}

}  // namespace sorvel
