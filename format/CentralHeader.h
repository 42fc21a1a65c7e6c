// The 46 fixed bytes of a central directory file header (name, extra field and comment follow).
#pragma once
#include <cstdint>

#include "format/ByteIO.h"
#include "format/FormatConstants.h"

namespace sorvel {

struct TCentralHeader {
    static constexpr size_t Size = kCentralHeaderSize;

    uint32_t Signature = kNativeCentralSignature;
    uint16_t VersionMadeBy = 0;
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
    uint16_t CommentLength = 0;
    uint16_t DiskNumberStart = 0;
    uint16_t InternalAttributes = 0;
    uint32_t ExternalAttributes = 0;
    uint32_t LocalHeaderOffset = 0;

    // Read throws EStreamError when fewer than 46 bytes remain.
    static TCentralHeader Read(TLEReader& r);
    void Write(TLEWriter& w) const;
    bool operator==(const TCentralHeader&) const = default;
};

}  // namespace sorvel
