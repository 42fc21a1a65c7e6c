// The 30-byte local file header in front of every item's name, extra field and data.
#pragma once
#include <cstdint>

#include "format/ByteIO.h"
#include "format/FormatConstants.h"

namespace sorvel {

struct TLocalHeader {
    static constexpr size_t Size = kLocalHeaderSize;

    uint32_t Signature = kNativeLocalSignature;
    uint16_t VersionNeeded = 0;
    uint16_t Flags = 0;
    uint16_t Method = 0;
    uint16_t LastModTime = 0;
    uint16_t LastModDate = 0;
    uint32_t Crc32 = 0;
    uint32_t CompressedSize = 0;
    uint32_t UncompressedSize = 0;
    uint16_t FileNameLength = 0;
    uint16_t ExtraFieldLength = 0;

    // Read throws EStreamError when fewer than 30 bytes remain.
    static TLocalHeader Read(TLEReader& r);
    void Write(TLEWriter& w) const;
    bool HasLocalSignature() const {
        return Signature == kNativeLocalSignature || Signature == kZipLocalSignature;
    }
    bool operator==(const TLocalHeader&) const = default;
};

}  // namespace sorvel
