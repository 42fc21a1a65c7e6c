// The directory manager: the central directory of the open archive in memory, and its moves between
// memory and the archive stream (find, load or rebuild, stub detection, save).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "coding/protect/ArchiveKeys.h"
#include "format/DirArray.h"
#include "format/DirHost.h"
#include "format/EndRecord.h"
#include "format/Zip64EndRecords.h"

namespace sorvel {

// A central record as SaveDirectory writes it for an item.
struct TCentralRecordParts {
    TCentralHeader Header;        // the item's fixed fields as written (signature, UTF-8 flag, lengths)
    std::vector<uint8_t> Bytes;   // fixed part, name, extra field, comment
    std::vector<uint8_t> Extra;   // working space
};

struct TEndRecordSearch {
    bool Found = false;
    int64_t Position = -1;  // of the signature's first byte
    TEndRecord Record;      // all zero when not found
    std::string Comment;    // the archive comment that follows the record
};

// How far the loaded directory can be trusted to list every item of the stream.
enum class TDirectoryState {
    Intact,        // read as the end record describes it, and no local data lie outside it
    Rebuilt,       // there was no end record: the items were recovered by scanning the local headers
    Contradicted,  // the end record was read, but local headers lie beyond the data of the items it lists
};

// Where SaveDirectory writes the directory.
enum class TDirectoryPlace {
    AtEnd,    // after everything the stream holds (the end of a commit)
    OverOld,  // in place of the directory the stream holds
};

class TDZVDirManager {
public:
    // Rebuilding a directory from local headers stops with an error beyond this many items: sixteen times
    // what a directory without Zip64 records can hold, far beyond any archive that lost its directory. At
    // about 260 bytes an item that is some 270 MiB, the memory a directory of as many entries takes.
    static constexpr int32_t kMaxRebuiltItems = 1048576;

public:
    // Works on Stream for Host. IsNew: the archive is being created; the host's first volume becomes
    // current and its SFX stub, when one is set, is copied in at once (WriteStub).
    TDZVDirManager(TStream& Stream, IDZVDirHost& Host, bool IsNew);
    TDZVDirManager(const TDZVDirManager&) = delete;
    TDZVDirManager& operator=(const TDZVDirManager&) = delete;

    // No items; the end record becomes an empty native one.
    void ClearDirectory();
    // A new, empty archive becomes a ZIP-flavour one (its items are written as standard ZIP items).
    void UseZipFlavour();

    // The end record with Signature nearest to the end of the stream whose record and comment end exactly
    // at the end; searched in the last 65,600 bytes.
    TEndRecordSearch FindEndRecord(uint32_t Signature);
    // Looks for an end record (native, then PK) into the manager's own; True when one was found or the
    // host accepts a missing one.
    bool IsEndRecordPresent();
    // Reads the directory (rebuilding it from the local headers when there is no end record). Raises
    // TNativeError::InvalidArchive, TNativeError::NoZip64EndRecord, TNativeError::NoEndRecordMultiVolume and
    // the stream's read error for a damaged directory.
    void LoadDirectory();
    // Refuses (TNativeError::SharedItemData, naming two of them) a directory in which two items claim the same bytes of
    // a volume as a reader takes them (local header, the name and extra field that header gives, data): such
    // an archive makes every reader, tester and rewriter do its work once per claim, or reads one item's bytes
    // as another's. The engine asks this of every directory it reads from an archive; a rebuilt one places
    // every next header behind the data of the item before it wherever that data lies in the file.
    void CheckItemRanges();
    void RebuildDirectory();
    // Position of the first native local header signature at or after From with 30 bytes behind it,
    // -1 when none. The stream position is kept.
    int64_t FindLocalHeader(int64_t From);
    // Measures the bytes in front of the archive data from item 0's local header.
    void DetectStubOffset(int64_t EndRecordPosition);
    // Adds the stub offset to every item's local header offset.
    void ShiftOffsets();
    // Copies the host's SFX stub into the emptied stream (TNativeError::StubTooLarge when it exceeds the first
    // volume's limit).
    void WriteStub();
    // Writes the central directory, the Zip64 end records when needed, the end record and the comment,
    // at the stream's end or over the old directory (found through its end record); a given Stream
    // becomes the manager's stream first.
    void SaveDirectory(TDirectoryPlace Place, TStream* Stream = nullptr);
    // Where the directory on the stream starts, found through its end records the way a reader finds it
    // (the end of the stream when there is none).
    int64_t ExistingDirectoryStart();
    // Makes the volume Volume names current (not for a foreign stream).
    void SwitchVolume(TDZVVolumeNumberInfo& Volume);
    // The host replaced its archive stream by another volume on its own; a manager working on the host's
    // stream follows it (a foreign stream is kept).
    void RebindStream(TStream& Stream);

    // The update transaction: TakeSnapshot clears every working item's IsNew, records each item's index
    // as its SnapshotIndex and copies the directory into the snapshot; RestoreSnapshot copies it back.
    void TakeSnapshot();
    void RestoreSnapshot();

    TDZVDirArray& Directory() { return m_directory; }
    const TDZVDirArray& Directory() const { return m_directory; }
    TDZVDirArray& Snapshot() { return m_snapshot; }
    const TDZVDirArray& Snapshot() const { return m_snapshot; }

    const std::string& ArchiveComment() const { return m_archiveComment; }
    // Stored as UTF-8, cut to the 65,535 bytes its length field can hold.
    void SetArchiveComment(const std::string& Comment);

    const TEndRecord& EndRecord() const { return m_endRecord; }
    const TZip64EndRecord& Zip64EndRecord() const { return m_zip64EndRecord; }
    const TZip64Locator& Zip64Locator() const { return m_zip64Locator; }
    bool IsZip64() const { return m_isZip64; }
    int64_t StubOffset() const { return m_stubOffset; }
    // Set by LoadDirectory; a damaged or cut-off archive shows here even when every item reads well.
    TDirectoryState DirectoryState() const { return m_directoryState; }
    // Items of the loaded directory whose name (ignoring case) an earlier item has already. They stay
    // listable and extractable by index; a commit tells them apart by identity, not by name.
    int32_t DuplicateNames() const { return m_duplicateNames; }
    // The flavour: a native archive unless a PK end record was loaded.
    bool IsNativeArchive() const { return !m_endRecord.IsZip(); }
    uint32_t LocalSignature() const { return IsNativeArchive() ? kNativeLocalSignature : kZipLocalSignature; }
    uint32_t CentralSignature() const { return IsNativeArchive() ? kNativeCentralSignature : kZipCentralSignature; }
    bool IsNew() const { return m_isNew; }
    bool ForeignStream() const { return m_foreignStream; }
    TStream& Stream() { return *m_stream; }

    // The protected mode: the open archive's keys (once the password unwrapped them, or made for a new
    // archive) and its key record. While they are set, SaveDirectory hides every protected entry's name and
    // comment and writes the record, with the directory's code, into the entry that carries the record.
    void SetProtection(std::shared_ptr<const TArchiveKeys> Keys, const TKeyRecord& Record);
    const std::shared_ptr<const TArchiveKeys>& ProtectionKeys() const { return m_keys; }
    bool IsProtected() const { return m_keys != nullptr; }
    const TKeyRecord& KeyRecord() const { return m_keyRecord; }
    // Opens the protected entries' names with Keys and checks the directory's code against Record; the
    // protection is set when both hold. False otherwise (the names may be partly revealed: close the archive).
    bool UnlockProtection(std::shared_ptr<const TArchiveKeys> Keys, const TKeyRecord& Record);

private:
    bool MultiVolume() const;
    void ReadItems(int64_t start, int64_t limit, int64_t count, TDZVVolumeNumberInfo& volume, bool multi);
    bool ReadZip64EndRecordAt(int64_t position, int64_t before);
    void CountDuplicateNames();
    // The record SaveDirectory writes for Item when it keeps no record of another tool.
    void EncodeCentralRecord(const TDirItem& Item, const std::string& ArchiveName, TCentralRecordParts& Out) const;
    // A ZIP entry's record needs no copy of its bytes when the writer makes exactly those bytes of the
    // entry as loaded (most records: a copy of each would cost more than the entry itself).
    bool WrittenAsRead(const TDirItem& Item, const uint8_t* Fixed, const std::string& Name,
                       const std::vector<uint8_t>& Extra, const std::string& Comment, const std::string& ArchiveName,
                       TCentralRecordParts& Parts) const;
    bool LocalDataOutsideDirectory(int64_t directoryStart);

    TStream* m_stream;
    IDZVDirHost& m_host;
    bool m_isNew;
    bool m_foreignStream;
    TDZVDirArray m_directory;
    TDZVDirArray m_snapshot;
    std::string m_archiveComment;
    TZip64Locator m_zip64Locator;
    TZip64EndRecord m_zip64EndRecord;
    TEndRecord m_endRecord;
    int64_t m_stubOffset = 0;
    bool m_isZip64 = false;
    int32_t m_duplicateNames = 0;
    TDirectoryState m_directoryState = TDirectoryState::Intact;
    std::shared_ptr<const TArchiveKeys> m_keys;
    TKeyRecord m_keyRecord;
};

}  // namespace sorvel
