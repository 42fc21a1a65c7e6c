// The Zip64 extra fields: the fixed 20-byte local one and the central one, which holds only the values
// whose classic field carries the Zip64 marker.
#pragma once
#include <cstdint>

#include "format/ByteIO.h"
#include "format/CentralHeader.h"
#include "format/FormatConstants.h"

namespace sorvel {

struct TLocalZip64Extra {
    static constexpr size_t Size = kLocalZip64ExtraSize;

    uint16_t HeaderID = kZip64ExtraID;
    uint16_t DataSize = 16;
    uint64_t UncompressedSize = 0;
    uint64_t CompressedSize = 0;

    static TLocalZip64Extra Read(TLEReader& r);
    void Write(TLEWriter& w) const;
    bool operator==(const TLocalZip64Extra&) const = default;
};

struct TCentralZip64Extra {
    // Which values are present follows from the markers of the central header they belong to.
    bool HasUncompressedSize = false;
    bool HasCompressedSize = false;
    bool HasLocalHeaderOffset = false;
    bool HasDiskNumber = false;
    uint64_t UncompressedSize = 0;
    uint64_t CompressedSize = 0;
    uint64_t LocalHeaderOffset = 0;
    uint32_t DiskNumber = 0;

    // The presence flags of a header's markers (values zero).
    static TCentralZip64Extra ForMarkers(const TCentralHeader& h);
    // Bytes of the whole field, its 4-byte header included; 0 when no value is present.
    size_t FieldSize() const;
    // Reads the values of a field's data block (after ID and size) for the header's markers, each only
    // while the block still holds it; the disk number is the low 16 bits of its 4 bytes.
    static TCentralZip64Extra ParseData(const uint8_t* data, size_t size, const TCentralHeader& h);
    // Writes ID, data size and the present values; nothing when none is present.
    void Write(TLEWriter& w) const;
    bool operator==(const TCentralZip64Extra&) const = default;
};

}  // namespace sorvel
