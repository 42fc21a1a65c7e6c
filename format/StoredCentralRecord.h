// The central record of an entry of a ZIP-flavour archive as it was read. Other tools put things in it
// that this engine does not model (name bytes in their own encoding, extended timestamps, Unix ids, their
// own fields); an entry that an update leaves alone is written back with exactly these bytes, its offset
// (and the Zip64 offset) being the only values that follow the entry to its new place.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "format/DirItem.h"

namespace sorvel {

struct TStoredCentralRecord {
    TCentralHeader Header;        // the fixed fields as read
    std::string FileName;         // the decoded name and comment as read
    std::string Comment;
    uint64_t UncompressedSize = 0;  // the true sizes as read
    uint64_t CompressedSize = 0;
    std::vector<uint8_t> Bytes;   // the whole record: fixed part, name, extra field, comment
};

// Keeps the record read for item (fixed: its 46 fixed bytes).
std::shared_ptr<const TStoredCentralRecord> MakeStoredRecord(const TDirItem& item, const uint8_t* fixed,
                                                             const std::string& name, const std::vector<uint8_t>& extra,
                                                             const std::string& comment);

// When item still is what its stored record describes (nothing but its place changed), out receives the
// record with the item's present local header offset and the result is true. False when the item has no
// stored record, was changed, or its new offset needs a Zip64 field the record lacks.
bool StoredRecordFor(const TDirItem& item, std::vector<uint8_t>& out);

}  // namespace sorvel
