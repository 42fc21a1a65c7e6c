// The stored sizes of an item just written: the 32-bit fields, or the Zip64 marker and values where a size
// needs 64 bits or every item carries Zip64 records.
#pragma once
#include <algorithm>
#include <cstdint>

#include "format/DirItem.h"

namespace sorvel {

inline void SetStoredSizes(TDirItem& Item, uint64_t Compressed, uint64_t Uncompressed, bool ForceZip64) {
    if (Compressed >= kZip64Marker32 || ForceZip64) {
        Item.HasZip64 = true;
        Item.CompressedSize = kZip64Marker32;
        Item.Zip64CompressedSize = Compressed;
    } else {
        Item.CompressedSize = uint32_t(Compressed);
    }
    if (Uncompressed >= kZip64Marker32 || ForceZip64) {
        Item.HasZip64 = true;
        Item.UncompressedSize = kZip64Marker32;
        Item.Zip64UncompressedSize = Uncompressed;
    } else {
        Item.UncompressedSize = uint32_t(Uncompressed);
    }
}

// Whether Count more bytes of an item's output, after Written, stay within the size the item declares. What
// runs past it is damage, or a bomb: reading stops there, whatever the data would give.
inline bool WithinDeclaredSize(uint64_t Declared, uint64_t Written, uint64_t Count) {
    return Count <= Declared - std::min(Declared, Written);
}

}  // namespace sorvel
