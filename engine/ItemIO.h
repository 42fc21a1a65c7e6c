// The data of one item in the archive, written and read: native items in blocks, standard ZIP items, and
// the items of other ZIP tools. Apart from the engine object: each unit gets the streams, the settings and
// the event sink it works with.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coding/Compression.h"
#include "coding/Encryption.h"
#include "engine/ItemData.h"
#include "format/DirItem.h"
#include "format/Types.h"
#include "format/VolumeNumberInfo.h"
#include "platform/ReadAheadStream.h"
#include "platform/Stream.h"

namespace sorvel {

class TVolumeWriter;
class TExtractPrefetch;
struct TPreparedItem;
struct TLocalHeader;

// What became of reading one item.
enum class TExtractResult {
    Done,       // decoded, and its size and CRC check out
    Damaged,    // bad data (or a size or CRC that does not check out)
    Skipped,    // no password was given for it, or an existing file was kept
    Cancelled,  // the user cancelled
};

// A native item (methods 252..255 as this engine writes them); every other item is read as a ZIP item.
bool IsNativeItem(const TDirItem& Item);
// False for the WinZip AE-2 items, which carry no CRC (their authentication code stands in for it).
bool ZipItemHasCrc(const TDirItem& Item);
// Raises TNativeError::UnsupportedMethod ("unsupported compression method 9 (Deflate64)", ArchiveName in
// the message) for a ZIP item whose method this program does not read.
void CheckReadableMethod(const TDirItem& Item, const std::string& ArchiveName);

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

// How Item's data is coded under Settings' algorithms; Zip: as a standard ZIP item (WriteZip).
TItemCoding ItemCodingOf(const TDirItem& Item, const TItemDataSettings& Settings, bool Zip = false);

// The fields of a standard ZIP item (ZIP-flavour archives): method 0 or 8 at the item's mode, or 99
// (WinZip AES-256, AE-2) with a password; Unix host and POSIX mode; UTF-8 name. Sets Item's and Local's
// fields and returns the extra fields of the local header (the extended timestamp, the AES field), which
// Item keeps for the central header.
std::vector<uint8_t> PrepareZipItem(TDirItem& Item, bool HasData, TLocalHeader& Local);

// Writes item data at a stream's position and completes the item's sizes and CRC. Keeps its codec state
// and block buffers from item to item.
class TItemWriter {
public:
    explicit TItemWriter(TItemEventSink Events);
    ~TItemWriter();
    TItemWriter(const TItemWriter&) = delete;
    TItemWriter& operator=(const TItemWriter&) = delete;

    // Source's bytes as native item data. Prepared: the item coded ahead (written as it is when Source
    // still has its size), or nullptr. False when cancelled; raises TNativeError::IncompleteSource and
    // TNativeError::ItemNeedsZip64.
    bool WriteNative(TStream& Source, TStream& Dest, TDirItem& Item, const TItemDataSettings& Settings,
                     const TPreparedItem* Prepared = nullptr);
    // Source as the data of a ZIP item prepared by PrepareZipItem; as WriteNative.
    bool WriteZip(TStream& Source, TStream& Dest, TDirItem& Item, const TItemDataSettings& Settings,
                  const TPreparedItem* Prepared = nullptr);

private:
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

    // Reads Item from its local header on (Volume being current); writes the plain bytes to Output. Password
    // may be replaced through the password event.
    TExtractResult Read(TStream& Output, TDirItem& Item, TDZVVolumeNumberInfo& Volume, std::string& Password,
                        const TItemDataSettings& Settings);
    // The reader of ZIP items (methods 0, 8, 12, 14, clear, traditionally encrypted or AES); the archive
    // stream is after the local header's name and extra. Counts output in BytesWritten and the running CRC
    // in Crc (uncomplemented). Done means read to the end; the caller checks size and CRC.
    TExtractResult ReadZipItem(TDirItem& Item, TStream& Output, uint64_t& BytesWritten, uint32_t& Crc,
                               TDZVVolumeNumberInfo& Volume, std::string& Password, const TItemDataSettings& Settings);
    // Whether Password opens Item: its volume is made current and only its encryption header is read.
    bool PasswordOpens(const TDirItem& Item, TDZVVolumeNumberInfo& Volume, const std::string& Password,
                       const TItemDataSettings& Settings);
    // Checks Password against the 12-byte traditional encryption header (or an AES item's salt and
    // verifier) at the archive stream's position.
    bool CheckTraditionalHeader(const TDirItem& Item, const std::string& Password, TDZVVolumeNumberInfo& Volume,
                                const TItemDataSettings& Settings);
    // Reads Count bytes of the archive stream, moving on to the next volumes of Volume in a spanned archive.
    // False when they cannot be had.
    bool ReadAcrossVolumes(void* Buffer, size_t Count, TDZVVolumeNumberInfo& Volume, const TItemDataSettings& Settings);
    // Native items decoded ahead (during an extraction run), taken by Read in their turn; nullptr: none.
    void SetPrefetch(TExtractPrefetch* Prefetch) { m_prefetch = Prefetch; }
    TExtractPrefetch* Prefetch() const { return m_prefetch; }
    // During an extraction run of an archive in one file (which nothing writes meanwhile): the archive is read
    // in pieces, so that an item's local header and small data come from one read. Off drops the piece.
    void SetReadAhead(bool On);
    bool ReadsAhead() const { return m_readAhead; }

private:
    TStream& Archive();
    bool Progress(const TDirItem& Item, double Done, double Total);

    TVolumeWriter& m_volumes;
    TItemEventSink m_events;
    std::unique_ptr<TItemWorkspace> m_workspace;
    TExtractPrefetch* m_prefetch = nullptr;
    bool m_readAhead = false;
    TReadAheadStream m_ahead;
};

}  // namespace sorvel
