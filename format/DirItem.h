// One directory entry in memory: the central header's fixed fields, the decoded name and comment, the
// extra fields, the Zip64 values and the working fields of the engine's operations (the large ones apart).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format/CentralHeader.h"
#include "format/FormatConstants.h"
#include "platform/SourceFile.h"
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

// What an item entered for storing needs besides its record; never stored in the file.
struct TDirItemWork {
    std::string Password;                   // the password the item is to be stored with
    std::shared_ptr<TStream> SourceStream;  // supplies the bytes of an item added from memory
    bool OwnsSourceStream = false;          // the engine made SourceStream and drops it once stored
    int64_t SourceStreamPosition = 0;       // where the item's bytes start in SourceStream
    std::string SourceFileName;             // the external file the item comes from or goes to
    int64_t SourceSizeSeen = -1;            // its size when the directory search met it (-1: not known)
    TSourceIdentity SourceSeen;             // the file the search met, which is the one to be read
    std::optional<int64_t> SourceTime;      // its last write in whole seconds since 1970, when known
};

// Holds an item's TDirItemWork when it has one; copies are deep, as the fields' own copies were.
class TDirItemWorkSlot {
public:
    TDirItemWorkSlot() = default;
    TDirItemWorkSlot(const TDirItemWorkSlot& other)
        : m_work(other.m_work ? std::make_unique<TDirItemWork>(*other.m_work) : nullptr) {}
    TDirItemWorkSlot& operator=(const TDirItemWorkSlot& other) {
        if (this != &other) m_work = other.m_work ? std::make_unique<TDirItemWork>(*other.m_work) : nullptr;
        return *this;
    }
    TDirItemWorkSlot(TDirItemWorkSlot&&) noexcept = default;
    TDirItemWorkSlot& operator=(TDirItemWorkSlot&&) noexcept = default;

    bool Has() const { return m_work != nullptr; }
    TDirItemWork& Get() {
        if (!m_work) m_work = std::make_unique<TDirItemWork>();
        return *m_work;
    }
    const TDirItemWork& View() const {
        static const TDirItemWork kNone;
        return m_work ? *m_work : kNone;
    }

private:
    std::unique_ptr<TDirItemWork> m_work;
};

struct TDirItem : TCentralHeader {
    std::string FileName;  // UTF-8 (or a POSIX name's own bytes), "/" separators; a directory's name ends with "/"
    std::string Comment;   // UTF-8
    std::vector<TExtraField> ExtraFields;
    uint64_t Zip64UncompressedSize = 0;
    uint64_t Zip64CompressedSize = 0;
    uint64_t Zip64LocalHeaderOffset = 0;
    uint32_t Zip64DiskNumberStart = 0;
    bool HasZip64 = false;
    // What reading had to change in the stored name to give FileName (TNameChange bits; 0: kept as stored).
    uint8_t NameChanges = 0;
    // Working fields of the engine's operations that every entry has; never stored in the file. (The
    // one-byte fields sit beside the 4-byte one above, so that a million entries pay no padding for them.)
    bool IsNew = false;   // (re)initialised for storing in the current update
    bool Marked = false;  // selected by the current mask selection

    // The central record as another tool wrote it (ZIP flavour only): written back unchanged while the
    // entry is (see format/StoredCentralRecord.h). Kept only where the directory writer would not make
    // the same bytes of the entry as loaded.
    std::shared_ptr<const TStoredCentralRecord> StoredRecord;

    uint8_t ItemCompressionMode = 0;  // compression mode to store the item with
    uint8_t Operation = 0;            // TDZVProcessOperation reported for the item
    // Index of the snapshot item this working item stands for (set by TDZVDirManager::TakeSnapshot),
    // -1 for an item entered during the update. A commit finds the old bytes of an unchanged item by
    // this identity rather than by name.
    int32_t SnapshotIndex = -1;

    // The working fields of an item entered for storing, made on first use: an entry only loaded from
    // an archive carries none, so that a directory of a million entries costs little more than its
    // records. The const form hands out an empty set of fields for an entry without them.
    TDirItemWork& Work() { return m_work.Get(); }
    const TDirItemWork& Work() const { return m_work.View(); }
    bool HasWork() const { return m_work.Has(); }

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
    // The directory attribute, or (from Unix tools that set only that) the POSIX directory type.
    bool IsDirectory() const { return AttributesMarkDirectory(ExternalAttributes); }
    // The POSIX st_mode of the high 16 bits, 0 when the item carries none.
    uint32_t PosixMode() const { return ExternalAttributes >> 16; }
    bool IsSymbolicLink() const { return (PosixMode() & kPosixTypeMask) == kPosixTypeSymbolicLink; }
    bool IsEncrypted() const { return (Flags & kFlagEncrypted) != 0; }

private:
    TDirItemWorkSlot m_work;
};

}  // namespace sorvel
