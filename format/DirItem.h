// One directory entry in memory: the central header's fixed fields, the decoded name and comment, the
// extra fields, the Zip64 values and the working fields of the engine's operations.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "format/CentralHeader.h"
#include "format/FormatConstants.h"
#include "platform/Stream.h"

namespace sorvel {

// An extra field of a central header as read; the item owns its data (copies are deep).
struct TExtraField {
    uint16_t HeaderID = 0;
    uint16_t DataSize = 0;
    std::vector<uint8_t> Data;
    bool operator==(const TExtraField&) const = default;
};

struct TStoredCentralRecord;

struct TDirItem : TCentralHeader {
    std::string FileName;  // UTF-8 (or a POSIX name's own bytes), "/" separators; a directory's name ends with "/"
    std::string Comment;   // UTF-8
    std::vector<TExtraField> ExtraFields;
    bool HasZip64 = false;
    uint64_t Zip64UncompressedSize = 0;
    uint64_t Zip64CompressedSize = 0;
    uint64_t Zip64LocalHeaderOffset = 0;
    uint32_t Zip64DiskNumberStart = 0;
    // The central record as another tool wrote it (ZIP flavour only): written back unchanged while the
    // entry is (see format/StoredCentralRecord.h).
    std::shared_ptr<const TStoredCentralRecord> StoredRecord;
    // What reading had to change in the stored name to give FileName (TNameChange bits; 0: kept as stored).
    uint8_t NameChanges = 0;

    // Working fields of the engine's operations; never stored in the file.
    bool IsNew = false;                     // (re)initialised for storing in the current update
    std::string Password;                   // the password the item is to be stored with
    std::shared_ptr<TStream> SourceStream;  // supplies the bytes of an item added from memory
    bool OwnsSourceStream = false;          // the engine made SourceStream and drops it once stored
    int64_t SourceStreamPosition = 0;       // where the item's bytes start in SourceStream
    bool Marked = false;                    // selected by the current mask selection
    std::string SourceFileName;             // the external file the item comes from or goes to
    int64_t SourceSizeSeen = -1;            // its size when the directory search met it (-1: not known)
    uint8_t ItemCompressionMode = 0;        // compression mode to store the item with
    uint8_t Operation = 0;                  // TDZVProcessOperation reported for the item
    // Index of the snapshot item this working item stands for (set by TDZVDirManager::TakeSnapshot),
    // -1 for an item entered during the update. A commit finds the old bytes of an unchanged item by
    // this identity rather than by name.
    int32_t SnapshotIndex = -1;

    // The true values behind the 32- and 16-bit fields (the Zip64 value where the field holds the marker).
    uint64_t CompressedSize64() const {
        return CompressedSize == kZip64Marker32 ? Zip64CompressedSize : CompressedSize;
    }
    uint64_t UncompressedSize64() const {
        return UncompressedSize == kZip64Marker32 ? Zip64UncompressedSize : UncompressedSize;
    }
    uint64_t LocalHeaderOffset64() const {
        return LocalHeaderOffset == kZip64Marker32 ? Zip64LocalHeaderOffset : LocalHeaderOffset;
    }
    // The 0-based volume that holds the local header (multi-volume archives).
    uint32_t VolumeNumber() const {
        return DiskNumberStart == kZip64Marker16 ? Zip64DiskNumberStart : DiskNumberStart;
    }
    // Sets the local header offset, with the marker and the Zip64 value when it needs 64 bits or
    // forceZip64 (Zip64Mode zmAlways) is set.
    void SetLocalHeaderOffset64(uint64_t offset, bool forceZip64 = false) {
        if (forceZip64 || offset >= kZip64Marker32) {
            HasZip64 = true;
            LocalHeaderOffset = kZip64Marker32;
            Zip64LocalHeaderOffset = offset;
        } else {
            LocalHeaderOffset = uint32_t(offset);
        }
    }
    bool IsDirectory() const { return (ExternalAttributes & kAttrDirectory) != 0; }
    // The POSIX st_mode of the high 16 bits, 0 when the item carries none.
    uint32_t PosixMode() const { return ExternalAttributes >> 16; }
    bool IsSymbolicLink() const { return (PosixMode() & kPosixTypeMask) == kPosixTypeSymbolicLink; }
    bool IsEncrypted() const { return (Flags & kFlagEncrypted) != 0; }
};

}  // namespace sorvel
