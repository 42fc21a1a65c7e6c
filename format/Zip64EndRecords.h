// The Zip64 end of central directory record (56 bytes) and its locator (20 bytes).
#pragma once
#include <cstdint>

#include "format/ByteIO.h"
#include "format/FormatConstants.h"

namespace sorvel {

struct TZip64EndRecord {
    static constexpr size_t Size = kZip64EndRecordSize;

    uint32_t Signature = 0;
    uint64_t RecordSize = 0;  // bytes that follow this field; 44 when written here
    uint16_t VersionMadeBy = 0;
    uint16_t VersionNeeded = 0;
    uint32_t DiskNumber = 0;
    uint32_t CentralDirDisk = 0;
    uint64_t EntriesOnDisk = 0;
    uint64_t TotalEntries = 0;
    uint64_t CentralDirSize = 0;
    uint64_t CentralDirOffset = 0;

    static TZip64EndRecord Read(TLEReader& r);
    void Write(TLEWriter& w) const;
    bool operator==(const TZip64EndRecord&) const = default;
};

struct TZip64Locator {
    static constexpr size_t Size = kZip64LocatorSize;

    uint32_t Signature = 0;
    uint32_t Zip64EndDisk = 0;
    uint64_t Zip64EndOffset = 0;
    uint32_t TotalDisks = 0;

    static TZip64Locator Read(TLEReader& r);
    void Write(TLEWriter& w) const;
    bool operator==(const TZip64Locator&) const = default;
};

}  // namespace sorvel
