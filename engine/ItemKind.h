// The kinds of item an archive holds. Everything that differs between them (the header fields of a new item,
// how its name is stored, how its data are written and read, how a password is checked against it, what its
// algorithms are called) is asked of its kind, which is chosen once per item: ItemKindOf for an item read from
// a directory (or TItemReader::KindOf, which an archive of another kind overrides), NewItemKind for the items
// a commit writes. No other code asks whether an item is native.
//
// Kinds:
//   TNativeItemKind  (NativeItemKind.cpp)   methods 252..255, blocks coded by ItemData; written and read.
//   TZipItemKind     (ZipItemKind.h)        standard ZIP items written (ZipItemWriter.cpp: the AES write),
//                                           other tools' ZIP items read (ZipItemReader.cpp).
//   TForeignItemKind (ForeignItemKind.h)    the entries of an archive of another format (tar, 7z, ISO, ...);
//                                           read only, installed for the whole archive.
//
// Adding a kind:
//   - A kind that can only be read derives from TItemKind: its items are listed, tested and extracted through
//     the existing extraction run, and it is never written, as no NewItemKind returns it. It installs itself
//     for a whole archive with TItemReader::SetArchiveKind, reads its data in ReadData from wherever it keeps
//     them (it need not call IItemSource::PositionAtData), and names its format in ReadOnlyFormat, by which
//     every change of the archive is refused.
//   - A kind that is also written derives from TWritableItemKind and is returned by NewItemKind for the
//     archives that get it; every byte of the existing kinds stays as it is.
// Kinds hold no state of an item: one instance serves every item and every thread. An archive-wide kind may
// hold what it reads the archive with, and keeps it safe itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ItemData.h"
#include "format/DirItem.h"
#include "format/ItemText.h"
#include "format/VolumeNumberInfo.h"
#include "platform/Stream.h"

namespace sorvel {

class TDZVDirManager;
class TExtractPrefetch;
class TZipKeysAhead;
struct TItemDataSettings;
struct TItemWorkspace;
struct TLocalHeader;
struct TPreparedItem;
enum class TExtractResult;

// Where reading is in a (possibly spanned) archive.
struct TItemPlace {
    int64_t Position = 0;
    TDZVVolumeNumberInfo Volume;
};

// What a kind reads an item with, made by TItemReader for one item: the archive and its volumes, the item's
// events, the reader's buffers and the settings of the call.
class IItemSource {
public:
    // The archive stream as it is now (the current volume's).
    virtual TStream& Archive() = 0;
    // Leaves the archive at the item's data, behind its local header and the header's name and extra field.
    virtual void PositionAtData(const TDirItem& Item) = 0;
    // Count bytes of the archive from its position on, moving on to the next volumes of a spanned archive.
    // False when they cannot be had.
    virtual bool Read(void* Buffer, size_t Count) = 0;
    // Where reading is now, and back there (another password try, a second pass over the data).
    virtual TItemPlace Place() = 0;
    virtual void ReturnTo(const TItemPlace& Place) = 0;
    // Before each block or chunk; false: the user cancelled.
    virtual bool Progress(double Done, double Total) = 0;
    // Another password for the item, shown to the user as ShownName; false: skip the item.
    virtual bool AskPassword(const std::string& ShownName, std::string& Password) = 0;
    virtual TItemWorkspace& Workspace() = 0;
    // Native items decoded ahead by the extraction run's workers; nullptr: none.
    virtual TExtractPrefetch* Prefetch() = 0;
    // Keys of WinZip AES items derived ahead by the extraction run's workers; nullptr: none.
    virtual TZipKeysAhead* KeysAhead() = 0;
    virtual const TItemDataSettings& Settings() const = 0;

protected:
    ~IItemSource() = default;
};

// What a writing kind writes an item's data with: the writer's buffers and the item's progress.
class IItemTarget {
public:
    // Before each block or chunk; false: the user cancelled.
    virtual bool Progress(double Done, double Total) = 0;
    virtual TItemWorkspace& Workspace() = 0;
    virtual const TItemDataSettings& Settings() const = 0;

protected:
    ~IItemTarget() = default;
};

// What reading an item's data gave, before its size and CRC are checked.
struct TItemDataRead {
    uint64_t BytesWritten = 0;
    uint32_t Crc = 0;  // CRC-32 of the plain bytes (final)
};

// What writing an item's data gave.
struct TItemDataWritten {
    uint64_t SourceSize = 0;    // the source's size when writing began
    uint64_t BytesRead = 0;     // plain bytes taken from the source
    uint64_t BytesWritten = 0;  // stored bytes
    uint32_t Crc = 0;           // the CRC the directory records for the item
    bool Cancelled = false;
};

// An item's algorithms in words ("Deflate", "AES-256"); Encryption empty for an item in the clear.
struct TItemAlgorithms {
    std::string Compression;
    std::string Encryption;
};

// The reading side of a kind: every kind has it.
class TItemKind {
public:
    virtual ~TItemKind() = default;

    // Raises TNativeError::UnsupportedMethod (ArchiveName in the message) for an item this program cannot
    // read; called before anything of the item is created.
    virtual void CheckReadable(const TDirItem& Item, const std::string& ArchiveName) const = 0;
    // Reads Item's data from Source and writes the plain bytes to Output; Password may be replaced through
    // Source's password question. Raises as CheckReadable before anything is written. Done means read to the
    // end; the caller checks size and CRC.
    virtual TExtractResult ReadData(IItemSource& Source, TDirItem& Item, TStream& Output, std::string& Password,
                                    TItemDataRead& Read) const = 0;
    // Whether Item's CRC field holds the CRC of its plain bytes (an item whose authentication code stands in
    // for it has none).
    virtual bool HasCrc(const TDirItem& Item) const = 0;
    // Whether Password opens Item; only what the check needs is read.
    virtual bool PasswordOpens(IItemSource& Source, const TDirItem& Item, const std::string& Password) const = 0;
    // True where an archive of this kind has no password check entry: before an extraction run creates
    // anything, the password must open one of its encrypted items.
    virtual bool WaitsForPassword() const = 0;
    // True where the extraction run's workers may decode Item ahead (TExtractPrefetch).
    virtual bool DecodesAhead(const TDirItem& Item) const = 0;
    // How the workers decode Item when it is decoded ahead: empty for native blocks.
    virtual TAheadDecode AheadDecode(const TDirItem&) const { return {}; }
    // True for an item not decoded ahead whose key the extraction run's workers may derive ahead
    // (TZipKeysAhead: WinZip AES items); Strength receives its key strength (1..3).
    virtual bool DerivesKeyAhead(const TDirItem& Item, uint8_t& Strength) const = 0;
    // Item's algorithms. ArchiveCipher: the name the archive's tag gives its cipher, for kinds that do not
    // record it in the item.
    virtual TItemAlgorithms Algorithms(const TDirItem& Item, const std::string& ArchiveCipher) const = 0;
    // Why Item must not be made on disk at all (a device or FIFO entry, a hard link to a name outside its
    // archive); "" when it may. The extraction run reports it and skips the item.
    virtual std::string Refusal(const TDirItem& Item) const {
        (void)Item;
        return {};
    }
    // The format of the archive this kind reads and never changes ("tar.gz", "7z"); "" for a kind whose
    // archives may be changed.
    virtual std::string ReadOnlyFormat() const { return {}; }
};

// How a new item's name is stored.
struct TNameSettings {
    bool OEMFileNames = false;
    std::string ArchiveName;  // named in the errors raised
};

// The writing side of a kind that is written too.
class TWritableItemKind : public TItemKind {
public:
    // The version needed to extract a new item (Zip64: with Zip64 values).
    virtual uint16_t VersionNeeded(bool Zip64) const = 0;
    // The CRC field of an item without data (and of a local header before its data are written).
    virtual uint32_t NoDataCrc() const = 0;
    // Sets a new item's header fields (versions, method, flags, extra fields) in Item and Local; Local's
    // VersionNeeded is set already. Returns the extra fields of the local header (behind a Zip64 field).
    virtual std::vector<uint8_t> PrepareFields(TDirItem& Item, bool HasData, TLocalHeader& Local) const = 0;
    // The stored bytes of Item's name; sets the name's flags in Local.
    virtual TEncodedName EncodeName(const TDirItem& Item, TLocalHeader& Local, const TNameSettings& Names) const = 0;
    // How the commit's workers code the item ahead (TItemPrefetch), as WriteData would.
    virtual TItemCoding AheadCoding(const TDirItem& Item, const TItemDataSettings& Settings) const = 0;
    // The smallest source worth coding ahead under Coding: smaller ones cost less coded in their turn.
    virtual uint32_t MinAheadSize(const TItemCoding& Coding) const = 0;
    // Source (from position 0 to its size) coded into Dest under Coding as WriteData codes it, on one of the
    // commit's workers: Progress is called where WriteData would report, Workspace is the worker's own.
    virtual TItemWriteResult CodeAhead(TStream& Source, TStream& Dest, const TItemCoding& Coding,
                                       const std::function<bool(double, double)>& Progress,
                                       TItemWorkspace& Workspace) const = 0;
    // Source (from position 0 to its size) as Item's data at Dest's position. Prepared: the item coded ahead,
    // or nullptr. Stream exceptions propagate; a codec failure shows as BytesRead < SourceSize.
    virtual TItemDataWritten WriteData(IItemTarget& Target, TStream& Source, TStream& Dest, const TDirItem& Item,
                                       const TPreparedItem* Prepared) const = 0;
};

// The kind of an item as a directory of this engine's archives describes it.
const TItemKind& ItemKindOf(const TDirItem& Item);
// The kind of the items a commit writes into Directory's archive.
const TWritableItemKind& NewItemKind(const TDZVDirManager& Directory);

// The two kinds, for the code that makes archives of a given flavour.
const TWritableItemKind& NativeItemKind();
const TWritableItemKind& ZipItemKind();

}  // namespace sorvel
