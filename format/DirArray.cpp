#include "format/DirArray.h"

#include <algorithm>
#include <utility>

#include "format/Errors.h"
#include "format/NameCompare.h"

namespace sorvel {

namespace {
// Native errors of index faults, one per access path.
}  // namespace

void TDZVDirArray::SetCount(int32_t N) {
    if (N < 0) N = 0;
    if (N < m_count) DropNameIndex();
    if (N == 0) {
        std::vector<TDirItem>().swap(m_items);
        m_count = 0;
        return;
    }
    if (N > Capacity()) {
        m_growthStep = std::min(m_growthStep * 2, kMaxGrowthStep);
        int64_t capacity = std::max<int64_t>(int64_t(Capacity()) + m_growthStep, N);
        m_items.resize(size_t(capacity));
    }
    // Entries behind the new count are emptied at once, so that growing the count again never brings
    // back stale items.
    for (int32_t i = N; i < m_count; ++i) m_items[size_t(i)] = TDirItem();
    m_count = N;
}

void TDZVDirArray::GetItem(int32_t Index, TDirItem& Item) const {
    if (!InRange(Index)) throw EDZVException(TNativeError::DirectoryGetItem);
    Item = m_items[size_t(Index)];
}

void TDZVDirArray::SetItem(int32_t Index, const TDirItem& Item) {
    if (!InRange(Index)) throw EDZVException(TNativeError::DirectorySetItem);
    TouchName(Index);
    m_items[size_t(Index)] = Item;
}

TDirItem& TDZVDirArray::ItemPtr(int32_t Index) {
    if (!InRange(Index)) throw EDZVException(TNativeError::DirectoryItemPtr);
    TouchName(Index);
    return m_items[size_t(Index)];
}

const TDirItem& TDZVDirArray::ItemPtr(int32_t Index) const {
    if (!InRange(Index)) throw EDZVException(TNativeError::DirectoryItemPtr);
    return m_items[size_t(Index)];
}

void TDZVDirArray::Delete(int32_t Index) {
    if (!InRange(Index)) throw EDZVException(TNativeError::DirectoryDelete);
    DropNameIndex();  // every later position moves
    std::move(m_items.begin() + Index + 1, m_items.begin() + m_count, m_items.begin() + Index);
    m_items[size_t(m_count - 1)] = TDirItem();
    --m_count;
}

int32_t TDZVDirArray::Add(TDirItem Item) {
    SetCount(m_count + 1);
    m_items[size_t(m_count - 1)] = std::move(Item);
    return m_count - 1;
}

void TDZVDirArray::Assign(const TDZVDirArray& Source) {
    if (&Source == this) return;
    DropNameIndex();
    SetCount(Source.Count());
    for (int32_t i = 0; i < Source.Count(); ++i) m_items[size_t(i)] = Source.m_items[size_t(i)];
}

void TDZVDirArray::ClearMarks() {
    for (int32_t i = 0; i < m_count; ++i) m_items[size_t(i)].Marked = false;
}

void TDZVDirArray::TouchName(int32_t Index) {
    if (size_t(Index) >= m_indexedNames.size()) return;
    // Past a limit a rebuild is cheaper than checking every touched position.
    if (m_touched.size() >= std::max<size_t>(1024, m_indexedNames.size())) {
        DropNameIndex();
        return;
    }
    m_touched.push_back(Index);
}

void TDZVDirArray::DropNameIndex() {
    if (m_indexedNames.empty() && m_nameIndex.empty()) return;
    m_nameIndex.clear();
    m_indexedNames.clear();
    m_touched.clear();
}

void TDZVDirArray::SyncNameIndex() const {
    for (int32_t i : m_touched) {
        const std::string& now = m_items[size_t(i)].FileName;
        std::string& was = m_indexedNames[size_t(i)];
        if (now == was) continue;
        auto old = m_nameIndex.find(FoldCase(was));
        if (old != m_nameIndex.end()) {
            std::vector<int32_t>& positions = old->second;
            auto at = std::find(positions.begin(), positions.end(), i);
            if (at != positions.end()) positions.erase(at);
            if (positions.empty()) m_nameIndex.erase(old);
        }
        std::vector<int32_t>& positions = m_nameIndex[FoldCase(now)];
        positions.insert(std::lower_bound(positions.begin(), positions.end(), i), i);
        was = now;
    }
    m_touched.clear();
    if (m_indexedNames.empty()) m_nameIndex.reserve(size_t(m_count));
    // Positions not indexed yet are all behind the indexed ones, so appending keeps each list ascending.
    for (size_t i = m_indexedNames.size(); i < size_t(m_count); ++i) {
        const std::string& name = m_items[i].FileName;
        m_nameIndex[FoldCase(name)].push_back(int32_t(i));
        m_indexedNames.push_back(name);
    }
}

bool TDZVDirArray::FindByName(const std::string& Name, int32_t& Index) const {
    SyncNameIndex();
    auto found = m_nameIndex.find(FoldCase(Name));
    if (found == m_nameIndex.end()) return false;
    Index = found->second.front();
    return true;
}

bool TDZVDirArray::FindByExactName(const std::string& Name, int32_t& Index) const {
    SyncNameIndex();
    auto found = m_nameIndex.find(FoldCase(Name));
    if (found == m_nameIndex.end()) return false;
    for (int32_t position : found->second) {
        if (m_items[size_t(position)].FileName == Name) {
            Index = position;
            return true;
        }
    }
    return false;
}

}  // namespace sorvel
