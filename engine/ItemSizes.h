// The stored sizes of an item just written: the 32-bit fields, or the Zip64 marker and values where a size
// needs 64 bits or every item carries Zip64 records.
#pragma once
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

}  // namespace sorvel
