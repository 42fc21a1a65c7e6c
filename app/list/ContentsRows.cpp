// Keys come from the items themselves, not from the texts shown: a date that the list writes in the user's
// format sorts by its value, a size beyond 2 GiB as the 64-bit number it is.
#include "app/list/ContentsRows.h"

#include <algorithm>
#include <cmath>

#include "app/list/DateTimeText.h"
#include "engine/PasswordCheck.h"

namespace sorvel {
namespace {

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

}  // namespace

void TContentsRows::Clear() {
    m_items.clear();
    m_order.clear();
    m_rowOf.clear();
    m_files = m_folders = 0;
    for (auto& keys : m_keys) keys = {};
}

void TContentsRows::Fill() {
    Clear();
    const int32_t count = m_engine.ItemCount();
    m_items.reserve(size_t(count));
    TArchiveItemInfo item;
    for (int32_t i = 0; i < count; ++i) {
        if (!m_engine.ItemAt(i, item)) continue;
        // Only the top-level entry of exactly that name is the check entry; one in a folder is the user's.
        if (IsPasswordCheckEntry(item.StoredPath, item.FileName)) continue;
        m_items.push_back(i);
        ++(IsFolderItem(item) ? m_folders : m_files);
    }
    m_items.shrink_to_fit();
    m_order.resize(m_items.size());
    for (size_t p = 0; p < m_order.size(); ++p) m_order[p] = int32_t(p);
    m_rowOf = m_order;
}

bool TContentsRows::ItemOf(int32_t position, TArchiveItemInfo& item) const {
    return m_engine.ItemAt(m_items[size_t(position)], item);
}

TListRow TContentsRows::Row(int row) const {
    TArchiveItemInfo item;
    if (row < 0 || row >= RowCount() || !ItemOf(m_order[size_t(row)], item)) return {};
    return m_makeRow(item);
}

const std::vector<uint64_t>& TContentsRows::Keys(int column, ITextCollation& collation) {
    std::vector<uint64_t>& keys = m_keys[size_t(column)];
    if (keys.size() == m_items.size()) return keys;
    TArchiveItemInfo item;
    if (IsTextColumn(column)) {
        const std::vector<uint32_t> ranks = collation.Ranks(int32_t(m_items.size()), [&](int32_t p) {
            return ItemOf(p, item) ? TextOf(column, item) : std::string();
        });
        keys.assign(ranks.begin(), ranks.end());
    } else {
        keys.assign(m_items.size(), 0);
        for (size_t p = 0; p < m_items.size(); ++p)
            if (ItemOf(int32_t(p), item)) keys[p] = NumberKey(column, item);
    }
    return keys;
}

void TContentsRows::Sort(const TSortState& sort, ITextCollation& collation) {
    const int column = sort.Column >= 0 && sort.Column < kListColumnCount ? sort.Column : colName;
    const std::vector<uint64_t>& keys = Keys(column, collation);
    if (sort.Ascending)
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](int32_t a, int32_t b) { return keys[size_t(a)] < keys[size_t(b)]; });
    else
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](int32_t a, int32_t b) { return keys[size_t(b)] < keys[size_t(a)]; });
    for (size_t row = 0; row < m_order.size(); ++row) m_rowOf[size_t(m_order[row])] = int32_t(row);
}

}  // namespace sorvel
