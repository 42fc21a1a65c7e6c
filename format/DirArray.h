// The growable item array of a directory: a doubling growth step capped at 10,000 items.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "coding/hash/SipHash.h"
#include "format/DirItem.h"

namespace sorvel {

class TDZVDirArray {
public:
    static constexpr int32_t kInitialGrowthStep = 500;
    static constexpr int32_t kMaxGrowthStep = 10000;

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return int32_t(m_items.size()); }
    int32_t GrowthStep() const { return m_growthStep; }

    // Makes N items valid. Above the capacity the step doubles (at most 10,000) and the capacity becomes
    // max(capacity + step, N); 0 releases all storage. Items that become valid are always empty.
    void SetCount(int32_t N);

    // Copies item Index out; raises TNativeError::DirectoryGetItem when Index is outside 0..Count-1.
    void GetItem(int32_t Index, TDirItem& Item) const;
    // Copies Item in (the copy owns its extra-field data); raises TNativeError::DirectorySetItem outside 0..Count-1.
    void SetItem(int32_t Index, const TDirItem& Item);
    // Direct access for changes in place; raises TNativeError::DirectoryItemPtr outside 0..Count-1.
    TDirItem& ItemPtr(int32_t Index);
    const TDirItem& ItemPtr(int32_t Index) const;
    // Removes item Index, moving the later items down; raises TNativeError::DirectoryDelete outside 0..Count-1.
    void Delete(int32_t Index);
    // Appends Item (SetCount(Count + 1)) and returns its index.
    int32_t Add(TDirItem Item);

    void Assign(const TDZVDirArray& Source);
    void ClearMarks();
    // The first item whose FileName equals Name ignoring case (Unicode-aware, the rules of the process's
    // locale); Name uses "/" separators. Answered from an index of the names, so that entering n names
    // into an array of m items costs about n + m name foldings, not n times m comparisons. The index
    // sees every change made through SetItem, ItemPtr, Add, Delete, SetCount and Assign; a reference
    // from ItemPtr must not be kept across a FindByName call to rename its item afterwards.
    bool FindByName(const std::string& Name, int32_t& Index) const;
    // The first item whose FileName is exactly Name, byte for byte: the identity of an item on a file
    // system that tells "README" from "readme", so that adding one never replaces the other.
    bool FindByExactName(const std::string& Name, int32_t& Index) const;

private:
    bool InRange(int32_t Index) const { return Index >= 0 && Index < m_count; }

    // The name index: a chained hash table over positions, keyed by a hash of each position's folded
    // name; it keeps no copy of any name (about 12 bytes a position), and a look-up folds only the names
    // whose hash matches. Positions from m_hashes.size() on are not indexed yet; m_touched lists indexed
    // positions handed out for change since the last look-up. Rebuilt from scratch after a change that
    // moves positions.
    // Keyed with a secret of this array: names from a hostile archive cannot be made to collide.
    uint32_t NameHash(const std::string& Name) const;
    uint32_t FoldedNameHash(const std::string& Folded) const;  // of a name FoldCase has folded already
    static TSipKey NewNameKey();
    void TouchName(int32_t Index);
    void DropNameIndex();
    void SyncNameIndex() const;
    void LinkName(int32_t Index) const;
    void UnlinkName(int32_t Index) const;
    // The lowest indexed position whose name matches: Same(position) decides among equal hashes.
    template <typename F>
    int32_t FirstWithHash(uint32_t Hash, F Same) const;
    mutable std::vector<uint32_t> m_hashes;  // each indexed position's folded-name hash when indexed
    mutable std::vector<int32_t> m_next;     // the next position in the same bucket, -1 at the end
    mutable std::vector<int32_t> m_buckets;  // each bucket's first position, -1 when empty; a power of two
    mutable std::vector<int32_t> m_touched;
    TSipKey m_nameKey = NewNameKey();

    std::vector<TDirItem> m_items;  // size() is the capacity
    int32_t m_count = 0;
    int32_t m_growthStep = kInitialGrowthStep;
};

}  // namespace sorvel
