/*
 * Keeps directory items in a vector whose size is the capacity and whose first m_count entries are
 * valid, with range-checked access that raises a separate native error for each access path.
 * Beside the items sits a lazy case-insensitive name index of hashes, chain links and power-of-two
 * buckets over positions. SyncNameIndex brings the index up to the count only when a look-up runs.
 * SetItem and ItemPtr record the positions they hand out for change; Delete, shrinking and Assign
 * drop the whole index, and the next look-up rebuilds it.
 */
#include "format/DirArray.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "format/Errors.h"
#include "format/NameCompare.h"
#include "platform/SecureRandom.h"

namespace sorvel {

namespace {
// Native errors of index faults, one per access path.
}  // namespace

void TDZVDirArray::SetCount(int32_t N) {
    // A negative count is treated as 0.
    if (N < 0) N = 0;
    // Shrinking removes indexed positions, so the index is dropped rather than pruned.
    if (N < m_count) DropNameIndex();
    if (N == 0) {
        // Swapping with an empty vector frees the storage, which clearing alone would keep.
        std::vector<TDirItem>().swap(m_items);
        m_count = 0;
        return;
    }
    if (N > Capacity()) {
        // The step doubles before it is used: from step 500 and capacity 0, SetCount(1) makes the
        // step 1000 and the capacity max(0 + 1000, 1) = 1000.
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
    // The position is recorded because the new item may carry another name; the next look-up
    // rehashes it.
    TouchName(Index);
    m_items[size_t(Index)] = Item;
}

TDirItem& TDZVDirArray::ItemPtr(int32_t Index) {
    if (!InRange(Index)) throw EDZVException(TNativeError::DirectoryItemPtr);
    // The caller may rename the item through the reference, so the position is recorded even when
    // the item is only read through this non-const form.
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
    // The vacated last slot is reset, so later growth finds an empty item there.
    m_items[size_t(m_count - 1)] = TDirItem();
    --m_count;
}

int32_t TDZVDirArray::Add(TDirItem Item) {
    // Growing moves no indexed positions, so the index is kept, and the next look-up adds the new
    // position to it.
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

TSipKey TDZVDirArray::NewNameKey() {
    TSipKey key;
    // Each array gets its own random SipHash key, so hash values differ between arrays and between
    // runs.
    FillSecureRandom(&key, sizeof key);
    return key;
}

uint32_t TDZVDirArray::NameHash(const std::string& Name) const { return FoldedNameHash(FoldCase(Name)); }

uint32_t TDZVDirArray::FoldedNameHash(const std::string& Folded) const {
    const uint64_t h = SipHash24(m_nameKey, Folded.data(), Folded.size());
    // Folds the 64-bit hash to 32 bits by XOR-ing its two halves.
    return uint32_t(h ^ (h >> 32));
}

void TDZVDirArray::TouchName(int32_t Index) {
    // Positions not yet indexed need no tracking, because SyncNameIndex hashes them when it
    // extends the index.
    if (size_t(Index) >= m_hashes.size()) return;
    // Past a limit a rebuild is cheaper than checking every touched position.
    if (m_touched.size() >= std::max<size_t>(1024, m_hashes.size())) {
        // Example: with 100 indexed positions the limit is 1024 recorded touches; at that point
        // the whole index is dropped instead.
        DropNameIndex();
        return;
    }
    m_touched.push_back(Index);
}

void TDZVDirArray::DropNameIndex() {
    m_hashes.clear();
    m_next.clear();
    m_buckets.clear();
    m_touched.clear();
}

void TDZVDirArray::LinkName(int32_t Index) const {
    // Each chain runs in ascending positions, so that the first match is the wanted one even when many
    // items share a name.
    int32_t* link = &m_buckets[m_hashes[size_t(Index)] & (m_buckets.size() - 1)];
    while (*link != -1 && *link < Index) link = &m_next[size_t(*link)];
    // Index is spliced in before the first position that is not below it. Masking the hash to pick
    // a bucket works only because the bucket count is a power of two.
    m_next[size_t(Index)] = *link;
    *link = Index;
}

void TDZVDirArray::UnlinkName(int32_t Index) const {
    int32_t* link = &m_buckets[m_hashes[size_t(Index)] & (m_buckets.size() - 1)];
    while (*link != -1 && *link != Index) link = &m_next[size_t(*link)];
    // A position that is not in its chain is left alone.
    if (*link == Index) *link = m_next[size_t(Index)];
}

void TDZVDirArray::SyncNameIndex() const {
    for (int32_t i : m_touched) {
        // Touched positions are handled first, while m_hashes still holds their old hash, which
        // UnlinkName needs to find them in their old chain.
        const uint32_t now = NameHash(m_items[size_t(i)].FileName);
        if (now == m_hashes[size_t(i)]) continue;  // a look-up compares the names themselves
        UnlinkName(i);
        m_hashes[size_t(i)] = now;
        LinkName(i);
    }
    m_touched.clear();
    const size_t indexed = m_hashes.size(), count = size_t(m_count);
    // No new positions: the index already covers the count.
    if (count <= indexed) return;
    m_hashes.resize(count);
    m_next.resize(count);
    for (size_t i = indexed; i < count; ++i) m_hashes[i] = NameHash(m_items[i].FileName);
    // Rebuilds when there are fewer buckets than positions or when more than an eighth of the
    // indexed count is new. Example: with 800 indexed and 1024 buckets, growing to 950 rebuilds
    // (150 > 100), while growing to 850 links each new position.
    if (m_buckets.size() < count || count - indexed > indexed / 8) {
        size_t buckets = std::max<size_t>(16, m_buckets.size());
        while (buckets < count) buckets *= 2;
        // The bucket count starts from at least 16 and doubles until it reaches the count, so 1000
        // items get 1024 buckets; it never shrinks here.
        m_buckets.assign(buckets, -1);
        // From the back, each in front of its chain: every chain comes out ascending without a walk.
        for (size_t i = count; i-- > 0;) {
            int32_t& head = m_buckets[m_hashes[i] & (buckets - 1)];
            m_next[i] = head;
            head = int32_t(i);
        }
    } else {
        // Only a few positions are new, so each one is linked by walking its chain.
        for (size_t i = indexed; i < count; ++i) LinkName(int32_t(i));
    }
}

template <typename F>
int32_t TDZVDirArray::FirstWithHash(uint32_t Hash, F Same) const {
    // Buckets are empty only when nothing has been indexed, as with an empty array.
    if (m_buckets.empty()) return -1;
    // The stored hash is compared before Same, so most names sharing a bucket are never folded.
    for (int32_t p = m_buckets[Hash & (m_buckets.size() - 1)]; p != -1; p = m_next[size_t(p)])
        if (m_hashes[size_t(p)] == Hash && Same(p)) return p;
    return -1;
}

bool TDZVDirArray::FindByName(const std::string& Name, int32_t& Index) const {
    SyncNameIndex();
    // Folded once, then used both for the hash and for comparing each candidate.
    const std::string folded = FoldCase(Name);
    const int32_t found = FirstWithHash(FoldedNameHash(folded), [&](int32_t p) {
        return FoldCase(m_items[size_t(p)].FileName) == folded;
    });
    if (found < 0) return false;
    Index = found;
    return true;
}

bool TDZVDirArray::FindByExactName(const std::string& Name, int32_t& Index) const {
    SyncNameIndex();
    // Hashes the folded name, as the index does, and then compares bytes exactly. Names that
    // differ only in case share a chain and are told apart by this comparison.
    const int32_t found = FirstWithHash(NameHash(Name), [&](int32_t p) { return m_items[size_t(p)].FileName == Name; });
    if (found < 0) return false;
    Index = found;
    return true;
}

}  // namespace sorvel
