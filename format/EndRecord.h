// The 22-byte end of central directory record; its signature gives the archive's flavour.
#pragma once
#include <cstdint>

#include "format/ByteIO.h"
#include "format/FormatConstants.h"

namespace sorvel {

struct TEndRecord {
    static constexpr size_t Size = kEndRecordSize;

    uint32_t Signature = 0;
    uint16_t DiskNumber = 0;
    uint16_t CentralDirDisk = 0;
    uint16_t EntriesOnDisk = 0;
    uint16_t TotalEntries = 0;
    uint32_t CentralDirSize = 0;
    uint32_t CentralDirOffset = 0;
    uint16_t CommentLength = 0;

    static TEndRecord Read(TLEReader& r);
    void Write(TLEWriter& w) const;
    bool IsNative() const { return Signature == kNativeEndSignature; }
    bool IsZip() const { return Signature == kZipEndSignature; }
    bool operator==(const TEndRecord&) const = default;
};

}  // namespace sorvel
