#include "format/DirArray.h"

#include <algorithm>
#include <utility>

#include "format/Errors.h"
#include "format/NameCompare.h"

namespace sorvel {

namespace {
// Native errors of index faults, one per access path.
constexpr int kNativeSetItem = 1;
constexpr int kNativeGetItem = 2;
constexpr int kNativeItemPtr = 3;
constexpr int kNativeDelete = 4;
}  // namespace

void TDZVDirArray::SetCount(int32_t N) {
    if (N < 0) N = 0;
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
    if (!InRange(Index)) throw EDZVException(kNativeGetItem);
    Item = m_items[size_t(Index)];
}

void TDZVDirArray::SetItem(int32_t Index, const TDirItem& Item) {
    if (!InRange(Index)) throw EDZVException(kNativeSetItem);
    m_items[size_t(Index)] = Item;
}

TDirItem& TDZVDirArray::ItemPtr(int32_t Index) {
    if (!InRange(Index)) throw EDZVException(kNativeItemPtr);
    return m_items[size_t(Index)];
}

const TDirItem& TDZVDirArray::ItemPtr(int32_t Index) const {
    if (!InRange(Index)) throw EDZVException(kNativeItemPtr);
    return m_items[size_t(Index)];
}

void TDZVDirArray::Delete(int32_t Index) {
    if (!InRange(Index)) throw EDZVException(kNativeDelete);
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
    SetCount(Source.Count());
    for (int32_t i = 0; i < Source.Count(); ++i) m_items[size_t(i)] = Source.m_items[size_t(i)];
}

void TDZVDirArray::ClearMarks() {
    for (int32_t i = 0; i < m_count; ++i) m_items[size_t(i)].Marked = false;
}

bool TDZVDirArray::FindByName(const std::string& Name, int32_t& Index) const {
    std::string folded = FoldCase(Name);
    for (int32_t i = 0; i < m_count; ++i) {
        const std::string& name = m_items[size_t(i)].FileName;
        if (name == Name || FoldCase(name) == folded) {
            Index = i;
            return true;
        }
    }
    return false;
}

}  // namespace sorvel
