// Keys come from the items themselves, not from the texts shown: a date that the list writes in the user's
// format sorts by its value, a size beyond 2 GiB as the 64-bit number it is.
#include "app/list/ContentsRows.h"

#include <algorithm>
#include <cmath>

#include "app/list/DateTimeText.h"
#include "engine/PasswordCheck.h"

namespace sorvel {
namespace {

constexpr uint32_t kFolderAttribute = 0x10;

bool IsTextColumn(int column) { return column == colName || column == colType || column == colPath; }

// Dates that are no dates sort before every real one; the others by their MS-DOS value, which orders them
// as time does (year, month, day, hour, minute, second from the high bits down).
uint64_t DateKey(const TArchiveItemInfo& item) {
    if (!DosToLocalDateTime(item.LastModFileDate, item.LastModFileTime)) return 0;
    return (uint64_t(1) << 32) | (uint64_t(item.LastModFileDate) << 16) | item.LastModFileTime;
}

// The rate in hundredths, as the cell shows it.
uint64_t RateKey(const TArchiveItemInfo& item) {
    const double rate = item.CompressionRate;
    if (!std::isfinite(rate) || rate < 0) return 0;
    return uint64_t(std::llround(rate * 100));
}

uint64_t NumberKey(int column, const TArchiveItemInfo& item) {
    switch (column) {
        case colModified: return DateKey(item);
        case colSize: return item.UncompressedSize;
        case colPacked: return item.CompressedSize;
        case colRate: return RateKey(item);
        default: return 0;
    }
}

std::string TextOf(int column, const TArchiveItemInfo& item) {
    switch (column) {
        case colType: return TypeCell(item.FileName);
        case colPath: return PathCell(item.StoredPath);
        default: return item.FileName;
    }
}

std::string Lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

}  // namespace

void TContentsRows::Clear() {
    m_items.clear();
    m_index.Clear();
    m_view.clear();
    m_sorted.clear();
    m_rows.clear();
    m_rowOf.clear();
    m_files = m_folderItems = 0;
    for (auto& keys : m_keys) keys = {};
}

void TContentsRows::Fill() {
    const std::string folderPath =
        m_folder >= 0 && m_folder < m_index.Count() ? m_index.Folder(m_folder).Path : std::string();
    Clear();
    const int32_t count = m_engine.ItemCount();
    m_items.reserve(size_t(count));
    m_index.Begin();
    TArchiveItemInfo item;
    for (int32_t i = 0; i < count; ++i) {
        if (!m_engine.ItemAt(i, item)) continue;
        // Only the top-level entry of exactly that name is the check entry; one in a folder is the user's.
        if (IsPasswordCheckEntry(item.StoredPath, item.FileName)) continue;
        const bool folder = IsFolderItem(item);
        m_index.Add(int32_t(m_items.size()), item.StoredPath, item.FileName, folder, item.UncompressedSize,
                    item.CompressedSize);
        m_items.push_back(i);
        ++(folder ? m_folderItems : m_files);
    }
    m_items.shrink_to_fit();
    m_index.Finish();
    // The same folder after a change, or the nearest one above it that is still there.
    std::string path = folderPath;
    m_folder = TFolderIndex::kRoot;
    while (!path.empty()) {
        if (const int32_t f = m_index.FolderOfPath(path); f >= 0) {
            m_folder = f;
            break;
        }
        path.pop_back();
        path.erase(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    }
    MakeView(false);
}

bool TContentsRows::ItemOf(int32_t position, TArchiveItemInfo& item) const {
    return m_engine.ItemAt(m_items[size_t(position)], item);
}

bool TContentsRows::EntryIsFolder(int32_t entry) const { return entry < 0; }

bool TContentsRows::EntryItem(int32_t entry, TArchiveItemInfo& item) const {
    if (entry >= 0) return ItemOf(entry, item);
    const TFolderIndex::TFolder& folder = m_index.Folder(~entry);
    if (folder.Entry < 0 || !ItemOf(folder.Entry, item)) {
        // A folder only named by the paths of its items: nothing but its name and place is known.
        item = TArchiveItemInfo{};
        item.FileName = folder.Name;
        item.StoredPath = m_index.Folder(folder.Parent).Path;
        item.ExternalFileAttributes = kFolderAttribute;
        if (!m_engine.Active()) return false;
    }
    // The folder's row tells what it holds.
    item.UncompressedSize = folder.Size;
    item.CompressedSize = folder.Packed;
    item.Encrypted = false;
    item.ExternalFileAttributes |= kFolderAttribute;
    return true;
}

TListRow TContentsRows::Row(int row) const {
    TArchiveItemInfo item;
    if (row < 0 || row >= RowCount() || !EntryItem(m_view[size_t(m_rows[size_t(row)])], item)) return {};
    return m_makeRow(item);
}

int32_t TContentsRows::ItemIndex(int row) const {
    const int32_t entry = m_view[size_t(m_rows[size_t(row)])];
    const int32_t position = entry >= 0 ? entry : m_index.Folder(~entry).Entry;
    return position < 0 ? -1 : m_items[size_t(position)];
}

int32_t TContentsRows::FolderOfRow(int row) const {
    if (row < 0 || row >= RowCount()) return -1;
    const int32_t entry = m_view[size_t(m_rows[size_t(row)])];
    return entry < 0 ? ~entry : m_index.FolderOfEntry(entry);
}

void TContentsRows::ItemsOfRow(int row, std::vector<int32_t>& indices) const {
    if (row < 0 || row >= RowCount()) return;
    const int32_t folder = FolderOfRow(row);
    if (folder < 0) {
        indices.push_back(ItemIndex(row));
        return;
    }
    std::vector<int32_t> positions;
    m_index.CollectPositions(folder, positions);
    for (const int32_t p : positions) indices.push_back(m_items[size_t(p)]);
}

const std::vector<uint64_t>& TContentsRows::Keys(int column, ITextCollation& collation) {
    std::vector<uint64_t>& keys = m_keys[size_t(column)];
    if (keys.size() == m_view.size()) return keys;
    TArchiveItemInfo item;
    if (IsTextColumn(column)) {
        const std::vector<uint32_t> ranks = collation.Ranks(int32_t(m_view.size()), [&](int32_t p) {
            return EntryItem(m_view[size_t(p)], item) ? TextOf(column, item) : std::string();
        });
        keys.assign(ranks.begin(), ranks.end());
    } else {
        keys.assign(m_view.size(), 0);
        for (size_t p = 0; p < m_view.size(); ++p)
            if (EntryItem(m_view[p], item)) keys[p] = NumberKey(column, item);
    }
    return keys;
}

void TContentsRows::Sort(const TSortState& sort, ITextCollation& collation) {
    m_sort = sort;
    m_collation = &collation;
    SortView();
    ApplyFilter();
}

void TContentsRows::SortView() {
    if (!m_collation || m_view.empty()) return;
    const int column = m_sort.Column >= 0 && m_sort.Column < kListColumnCount ? m_sort.Column : colName;
    const std::vector<uint64_t>& keys = Keys(column, *m_collation);
    // The folder view keeps its folders before its files in either direction, as file managers do.
    const auto group = [this](int32_t p) { return m_flat ? 0 : EntryIsFolder(m_view[size_t(p)]) ? 0 : 1; };
    if (m_sort.Ascending)
        std::stable_sort(m_sorted.begin(), m_sorted.end(), [&](int32_t a, int32_t b) {
            const int ga = group(a), gb = group(b);
            return ga != gb ? ga < gb : keys[size_t(a)] < keys[size_t(b)];
        });
    else
        std::stable_sort(m_sorted.begin(), m_sorted.end(), [&](int32_t a, int32_t b) {
            const int ga = group(a), gb = group(b);
            return ga != gb ? ga < gb : keys[size_t(b)] < keys[size_t(a)];
        });
}

void TContentsRows::ApplyFilter() {
    m_rows.clear();
    m_rowOf.assign(m_view.size(), -1);
    TArchiveItemInfo item;
    for (const int32_t place : m_sorted) {
        if (!m_filter.empty()) {
            if (!EntryItem(m_view[size_t(place)], item)) continue;
            const std::string text = Lowered(m_flat ? PathCell(item.StoredPath) + item.FileName : item.FileName);
            if (text.find(m_filter) == std::string::npos) continue;
        }
        m_rowOf[size_t(place)] = int32_t(m_rows.size());
        m_rows.push_back(place);
    }
}

void TContentsRows::MakeView(bool sort) {
    m_view.clear();
    for (auto& keys : m_keys) keys = {};
    if (m_flat) {
        m_view.resize(m_items.size());
        for (size_t p = 0; p < m_view.size(); ++p) m_view[p] = int32_t(p);
    } else if (m_index.Count() > 0) {
        const TFolderIndex::TFolder& folder = m_index.Folder(m_folder);
        m_view.reserve(folder.Folders.size() + folder.Files.size());
        for (const int32_t f : folder.Folders) m_view.push_back(~f);
        m_view.insert(m_view.end(), folder.Files.begin(), folder.Files.end());
    }
    // Each sort starts from the order before it, so that rows of equal keys keep the order of the last one.
    m_sorted.resize(m_view.size());
    for (size_t p = 0; p < m_sorted.size(); ++p) m_sorted[p] = int32_t(p);
    if (sort) SortView();
    ApplyFilter();
}

void TContentsRows::SetFlatView(bool flat) {
    if (flat == m_flat) return;
    m_flat = flat;
    MakeView(true);
}

void TContentsRows::OpenFolder(int32_t folder) {
    m_folder = folder >= 0 && folder < m_index.Count() ? folder : TFolderIndex::kRoot;
    MakeView(true);
}

void TContentsRows::SetFilter(const std::string& text) {
    m_filterText = text;
    m_filter = Lowered(text);
    ApplyFilter();
}

}  // namespace sorvel
