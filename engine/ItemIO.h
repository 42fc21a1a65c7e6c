// The data of one item in the archive, written and read, whatever its kind (ItemKind.h): the writer and the
// reader hold the buffers and the events, the item's kind does the coding. Apart from the engine object: each
// unit gets the streams, the settings and the event sink it works with.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "coding/Compression.h"
#include "coding/Encryption.h"
#include "engine/ItemData.h"
#include "engine/ItemKind.h"
#include "format/DirItem.h"
#include "format/Types.h"
#include "format/VolumeNumberInfo.h"
#include "platform/ReadAheadStream.h"
#include "platform/Stream.h"

namespace sorvel {

class TVolumeWriter;
class TExtractPrefetch;
class TZipKeysAhead;

// What became of reading one item.
enum class TExtractResult {
    Done,       // decoded, and its size and CRC check out
    Damaged,    // bad data (or a size or CRC that does not check out)
    Skipped,    // no password was given for it, or an existing file was kept
    Cancelled,  // the user cancelled
};

// The engine's settings that the item data depend on, as they are when a call is made.
struct TItemDataSettings {
    std::string ArchiveName;  // named in the errors raised
    TDZVCompressionAlgorithm Compression = caZLIB;  // recorded in new native items
    TDZVCryptoAlgorithm Crypto = caRijndael_128;
    uint32_t Threads = 0;  // 0: one per core, 1: none
    TDZVZip64Mode Zip64Mode = zmAuto;
    bool Spanned = false;  // a multi-volume archive: reading may go on in the next volume
    // A protected archive's keys once unlocked (new items are then written with caXChaCha20); else null.
    std::shared_ptr<const TArchiveKeys> Keys;
};

// The engine's side of the events. An unset function lets the work go on (progress) or skips the item
// (password).
struct TItemEventSink {
    // Before each block or chunk of ItemName; false: the user cancelled.
    std::function<bool(const std::string& ItemName, TDZVProcessOperation Op, double Done, double Total)> Progress;
    // Another password for the item shown as ShownName; false: skip the item.
    std::function<bool(const std::string& ShownName, std::string& Password)> AskPassword;
};

// How a native item's data is coded under Settings' algorithms.
TItemCoding ItemCodingOf(const TDirItem& Item, const TItemDataSettings& Settings);

// Writes item data at a stream's position and completes the item's sizes and CRC. Keeps its codec state
// and block buffers from item to item.
class TItemWriter {
public:
    explicit TItemWriter(TItemEventSink Events);
    ~TItemWriter();
    TItemWriter(const TItemWriter&) = delete;
    TItemWriter& operator=(const TItemWriter&) = delete;

    // Source's bytes as Item's data of Kind (its header fields set by Kind.PrepareFields); sets Item's sizes
    // and CRC. Prepared: the item coded ahead (written as it is when Source still has its size), or nullptr.
    // False when cancelled; raises TNativeError::IncompleteSource and TNativeError::ItemNeedsZip64.
    bool Write(const TWritableItemKind& Kind, TStream& Source, TStream& Dest, TDirItem& Item,
               const TItemDataSettings& Settings, const TPreparedItem* Prepared = nullptr);

private:
    class TCall;
    TItemEventSink m_events;
    std::unique_ptr<TItemWorkspace> m_workspace;
};

// Reads item data from the archive stream of Volumes, moving on through the volumes as needed, and checks
// items' passwords. Keeps its codec state and block buffers from item to item.
class TItemReader {
public:
    TItemReader(TVolumeWriter& Volumes, TItemEventSink Events);
    ~TItemReader();
    TItemReader(const TItemReader&) = delete;
    TItemReader& operator=(const TItemReader&) = delete;

    // The kind Item is read as: the archive's own kind where one is set, else the item's (ItemKindOf).
    const TItemKind& KindOf(const TDirItem& Item) const;
    // An archive whose every item is of Kind (an archive of another format), kept while that archive is open;
    // nullptr: each item's own kind.
    void SetArchiveKind(std::unique_ptr<const TItemKind> Kind) noexcept { m_archiveKind = std::move(Kind); }
    const TItemKind* ArchiveKind() const { return m_archiveKind.get(); }

    // Reads Item (Volume being current); writes the plain bytes to Output and checks their size and CRC.
    // Password may be replaced through the password event.
    TExtractResult Read(TStream& Output, TDirItem& Item, TDZVVolumeNumberInfo& Volume, std::string& Password,
                        const TItemDataSettings& Settings);
    // Whether Password opens Item: its volume is made current and only what the check needs is read.
    bool PasswordOpens(const TDirItem& Item, TDZVVolumeNumberInfo& Volume, const std::string& Password,
                       const TItemDataSettings& Settings);
    // The same two with the archive stream already at the item's data (read there, not from the item's
    // local header): the kind's read without the size and CRC check, and its password check.
    TExtractResult ReadDataHere(TDirItem& Item, TStream& Output, TDZVVolumeNumberInfo& Volume, std::string& Password,
                                const TItemDataSettings& Settings, TItemDataRead& Read);
    bool PasswordOpensHere(const TDirItem& Item, TDZVVolumeNumberInfo& Volume, const std::string& Password,
                           const TItemDataSettings& Settings);
    // Reads Count bytes of the archive stream, moving on to the next volumes of Volume in a spanned archive.
    // False when they cannot be had.
    bool ReadAcrossVolumes(void* Buffer, size_t Count, TDZVVolumeNumberInfo& Volume, const TItemDataSettings& Settings);
    // Native items decoded ahead (during an extraction run), taken by Read in their turn; nullptr: none.
    void SetPrefetch(TExtractPrefetch* Prefetch) { m_prefetch = Prefetch; }
    TExtractPrefetch* Prefetch() const { return m_prefetch; }
    // Keys of AES ZIP items derived ahead (during an extraction run), taken in their turn; nullptr: none.
    void SetZipKeysAhead(TZipKeysAhead* Keys) { m_keysAhead = Keys; }
    // During an extraction run of an archive in one file (which nothing writes meanwhile): the archive is read
    // in pieces, so that an item's local header and small data come from one read. Off drops the piece.
    void SetReadAhead(bool On);
    bool ReadsAhead() const { return m_readAhead; }

private:
    class TCall;
    TStream& Archive();
    void PositionAtData(const TDirItem& Item);

    std::unique_ptr<const TItemKind> m_archiveKind;
    TVolumeWriter& m_volumes;
    TItemEventSink m_events;
    std::unique_ptr<TItemWorkspace> m_workspace;
    TExtractPrefetch* m_prefetch = nullptr;
    TZipKeysAhead* m_keysAhead = nullptr;
    bool m_readAhead = false;
    TReadAheadStream m_ahead;
};

}  // namespace sorvel
