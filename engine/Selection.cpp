// Walking and selecting the items of the working directory: FindFirst/FindNext, the attribute rule and
// the marking of items by the engine's masks.
#include <algorithm>
#include <utility>

#include "engine/BaseArchiver.h"
#include "format/Errors.h"
#include "format/ItemSelection.h"
#include "platform/FileAttributes.h"

namespace sorvel {

namespace {

// The search mask as FindFirst keeps it: "/" separators, at most the field's 259 characters, never cut
// inside a UTF-8 character. There are no drives to remove: ":" is an ordinary character.
std::string SearchMaskOf(const std::string& mask) {
    std::string out = mask;
    std::replace(out.begin(), out.end(), '\\', '/');
    if (out.size() > TInternalSearchRec::kMaxSearchMask) {
        size_t cut = TInternalSearchRec::kMaxSearchMask;
        while (cut > 0 && (uint8_t(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    return out;
}

// The directory part of a stored name (one trailing separator removed), with "/" separators.
std::string DirectoryPart(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!name.empty() && name.back() == '/') name.pop_back();
    const size_t cut = name.rfind('/');
    return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

std::vector<std::string> WithBackslashes(std::vector<std::string> masks) {
    for (std::string& m : masks) std::replace(m.begin(), m.end(), '/', '\\');
    return masks;
}

// The engine's settings a search step goes by.
struct TEngineMasks {
    const std::vector<std::string>& FileMasks;
    const std::vector<std::string>& ExclusionMasks;
    bool Recurse;
};

// The search step of FindFirst/FindNext: the first item of the directory from Item.Handle.Index on that passes.
bool SearchStep(const TDZVDirManager* Manager, const TEngineMasks& Masks, TDZVArchiveItem& Item) {
    if (!Manager) return false;
    const TDZVDirArray& directory = Manager->Directory();
    TInternalSearchRec& handle = Item.Handle;
    // The engine masks accept both separators; the selection rule compares names with backslashes.
    const std::vector<std::string> fileMasks = WithBackslashes(Masks.FileMasks);
    const std::vector<std::string> exclusionMasks = WithBackslashes(Masks.ExclusionMasks);
    TMaskSelection selection;
    selection.UseEngineMasks = handle.UseEngineMasks;
    selection.SearchMask = handle.SearchMask;
    selection.FileMasks = fileMasks;
    selection.ExclusionMasks = exclusionMasks;
    // Without Recurse only the items in the mask's own directory are found; the engine's own selection
    // (engine masks) is never restricted this way.
    const bool sameDirectoryOnly = !Masks.Recurse && !handle.UseEngineMasks;
    const std::string maskDirectory = DirectoryPart(handle.SearchMask);
    for (int32_t i = std::max(handle.Index, 0); i < directory.Count(); ++i) {
        const TDirItem& item = directory.ItemPtr(i);
        if (sameDirectoryOnly && DirectoryPart(item.FileName) != maskDirectory) continue;
        if (!ItemMatchesMasks(item.FileName, selection) || !ItemAttributesMatch(item.ExternalAttributes, handle.SearchAttr))
            continue;
        handle.Index = i;
        FillArchiveItem(item, Item);
        return true;
    }
    return false;
}

}  // namespace

bool TBaseArchiver::FindFirst(const std::string& FileMask, TDZVArchiveItem& Item, int SearchAttr) {
    TInternalSearchRec& handle = Item.Handle;
    handle.SearchMask = SearchMaskOf(FileMask);
    handle.UseEngineMasks = false;
    handle.HasWildcards = handle.SearchMask.find_first_of("*?") != std::string::npos;
    handle.SearchAttr = uint16_t(SearchAttr);
    handle.Index = 0;
    return SearchStep(m_dirManager.get(), {m_fileMasks, m_exclusionMasks, m_options.Recurse()}, Item);
}

bool TBaseArchiver::FindNext(TDZVArchiveItem& Item) {
    const int32_t previous = Item.Handle.Index;
    Item.Handle.Index = std::max(previous, -1) + 1;
    if (SearchStep(m_dirManager.get(), {m_fileMasks, m_exclusionMasks, m_options.Recurse()}, Item)) return true;
    Item.Handle.Index = previous;  // nothing found: the record stays as it was
    return false;
}

void TBaseArchiver::MarkItemsByMasks() {
    CheckActive();
    TDZVDirArray& directory = m_dirManager->Directory();
    directory.ClearMarks();
    TDZVArchiveItem found;
    found.Handle.UseEngineMasks = true;
    found.Handle.SearchAttr = m_options.SearchAttr();
    found.Handle.Index = 0;
    for (bool more = SearchStep(m_dirManager.get(), {m_fileMasks, m_exclusionMasks, m_options.Recurse()}, found); more; more = FindNext(found))
        directory.ItemPtr(found.Handle.Index).Marked = true;
}

void TBaseArchiver::MarkItemsByIndices(const std::vector<int32_t>& Indices) {
    CheckActive();
    TDZVDirArray& directory = m_dirManager->Directory();
    for (const int32_t index : Indices)
        if (index < 0 || index >= directory.Count()) throw EDZVException(TNativeError::IndexOutOfBounds, m_file.FileName);
    directory.ClearMarks();
    const std::vector<std::string> exclusionMasks = WithBackslashes(m_exclusionMasks);
    for (const int32_t index : Indices) {
        TDirItem& item = directory.ItemPtr(index);
        if (!ItemExcluded(item.FileName, exclusionMasks)) item.Marked = true;
    }
}

}  // namespace sorvel
