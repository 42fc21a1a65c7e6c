// The writing of item data: native items through the block coding of ItemData, standard ZIP items
// through WriteZipItemData, and the directory fields an item gets when written.
#include "engine/ItemIO.h"

#include <algorithm>
#include <string>
#include <utility>

#include "coding/ZipAes.h"
#include "engine/ItemPrefetch.h"
#include "engine/ItemSizes.h"
#include "engine/ZipItemWriter.h"
#include "format/Errors.h"
#include "format/FormatConstants.h"
#include "format/ItemTimes.h"
#include "format/LocalHeader.h"
#include "format/ProtectedDirectory.h"
#include "platform/ByteOrder.h"
#include "platform/DosDateTime.h"

namespace sorvel {

namespace {

constexpr uint16_t kAesVersionNeeded = 51;
constexpr uint16_t kMadeByUnix = 3 << 8 | 63;
constexpr uint32_t kDefaultFileMode = 0100644;
constexpr uint32_t kDefaultDirectoryMode = 0040755;
constexpr uint8_t kTimeHasModification = 1;

void AppendField(std::vector<uint8_t>& out, const TExtraField& field) {
    uint8_t head[4];
    StoreLE16(head, field.HeaderID);
    StoreLE16(head + 2, field.DataSize);
    out.insert(out.end(), head, head + 4);
    out.insert(out.end(), field.Data.begin(), field.Data.end());
}

}  // namespace

std::vector<uint8_t> PrepareZipItem(TDirItem& Item, bool HasData, TLocalHeader& Local) {
    const bool aes = HasData && !Item.Work().Password.empty();
    const uint16_t dataMethod = HasData && Item.ItemCompressionMode > 0 ? kZipMethodDeflated : kZipMethodStored;
    if (!HasData) Item.ItemCompressionMode = 0;
    Item.Method = aes ? kMethodAes : dataMethod;
    Local.Flags = aes ? kFlagEncrypted : 0;
    if (aes) Local.VersionNeeded = std::max(Local.VersionNeeded, kAesVersionNeeded);
    Item.VersionNeeded = Local.VersionNeeded;
    Item.VersionMadeBy = kMadeByUnix;
    // Items from memory have no mode of their own: they get the usual one of their kind.
    if (Item.PosixMode() == 0) Item.ExternalAttributes |= (Item.IsDirectory() ? kDefaultDirectoryMode : kDefaultFileMode) << 16;

    Item.ExtraFields.clear();
    TExtraField time{kExtendedTimeExtraID, 5, std::vector<uint8_t>(5)};
    time.Data[0] = kTimeHasModification;
    // The file's own seconds where known; the DOS field keeps its two-second steps and its range.
    const uint32_t dos = (uint32_t(Item.LastModDate) << 16) | Item.LastModTime;
    StoreLE32(time.Data.data() + 1, ExtendedTimestampValue(Item.Work().SourceTime.value_or(DosToDateTime(dos))));
    Item.ExtraFields.push_back(std::move(time));
    if (aes) {
        TZipAesField field;
        field.VendorVersion = 2;
        field.Strength = 3;
        field.Method = dataMethod;
        std::vector<uint8_t> data = field.Data();
        Item.ExtraFields.push_back({kAesExtraID, uint16_t(data.size()), std::move(data)});
    }
    std::vector<uint8_t> bytes;
    for (const TExtraField& field : Item.ExtraFields) AppendField(bytes, field);
    return bytes;
}

TItemCoding ItemCodingOf(const TDirItem& Item, const TItemDataSettings& Settings, bool Zip) {
    TItemCoding coding;
    if (Zip) {
        // As WriteZip codes it (see PrepareZipItem: deflate at the item's mode, AES-256 with a password).
        coding.Zip = true;
        coding.Algorithm = caZLIB;
        coding.Mode = Item.ItemCompressionMode;
        coding.Password = Item.Work().Password;
        return coding;
    }
    coding.Algorithm = Settings.Compression;
    coding.Mode = Item.ItemCompressionMode;
    coding.Crypto = Settings.Crypto;
    coding.Password = Item.Work().Password;
    if (coding.Crypto == caXChaCha20) coding.Protection = {Settings.Keys, ProtectedItemId(Item).value_or(TItemId{})};
    return coding;
}

TItemWriter::TItemWriter(TItemEventSink Events) : m_events(std::move(Events)) {}

TItemWriter::~TItemWriter() = default;

bool TItemWriter::WriteNative(TStream& Source, TStream& Dest, TDirItem& Item, const TItemDataSettings& Settings,
                              const TPreparedItem* Prepared) {
    const auto op = TDZVProcessOperation(Item.Operation);
    TItemDataEvents events;
    events.BeforeBlock = [&](double done, double total) {
        return !m_events.Progress || m_events.Progress(Item.FileName, op, done, total);
    };

    TItemWriteResult r;
    if (Prepared && Prepared->Result.SourceSize == uint64_t(Source.Size())) {
        r = WritePreparedItem(*Prepared, Dest, events);
    } else {
        if (!m_workspace) m_workspace = std::make_unique<TItemWorkspace>();
        r = WriteItemData(Source, Dest, ItemCodingOf(Item, Settings), events, ResolveThreads(Settings.Threads),
                          m_workspace.get());
    }
    const uint64_t sourceSize = r.SourceSize;
    if (r.BytesRead != sourceSize) {
        if (!r.Cancelled)
            throw EDZVException(TNativeError::IncompleteSource, Settings.ArchiveName,
                                {std::to_string(sourceSize), std::to_string(r.BytesRead)});
        return false;
    }
    SetStoredSizes(Item, r.BytesWritten, sourceSize, Settings.Zip64Mode == zmAlways);
    // A protected item's CRC-32 is kept only masked in its item data, where the key is needed to read it.
    const bool sealed = !Item.Work().Password.empty() && Settings.Crypto == caXChaCha20;
    Item.Crc32 = sealed ? 0 : r.Crc;
    if (Item.HasZip64 && Settings.Zip64Mode == zmDisabled)
        throw EDZVException(TNativeError::ItemNeedsZip64, Settings.ArchiveName, {Item.Work().SourceFileName});
    return true;
}

bool TItemWriter::WriteZip(TStream& Source, TStream& Dest, TDirItem& Item, const TItemDataSettings& Settings,
                           const TPreparedItem* Prepared) {
    const auto op = TDZVProcessOperation(Item.Operation);
    const bool aes = Item.Method == kMethodAes;
    const auto progress = [&](double done, double total) {
        return !m_events.Progress || m_events.Progress(Item.FileName, op, done, total);
    };
    TItemWriteResult r;
    if (Prepared && Prepared->Result.SourceSize == uint64_t(Source.Size())) {
        TItemDataEvents events;
        events.BeforeBlock = progress;
        r = WritePreparedItem(*Prepared, Dest, events);
    } else {
        r = WriteZipItemData(Source, Dest, Item.ItemCompressionMode, aes ? Item.Work().Password : std::string(),
                             progress);
    }
    if (r.Cancelled) return false;
    if (r.BytesRead != r.SourceSize)
        throw EDZVException(TNativeError::IncompleteSource, Settings.ArchiveName,
                            {std::to_string(r.SourceSize), std::to_string(r.BytesRead)});
    SetStoredSizes(Item, r.BytesWritten, r.SourceSize, Settings.Zip64Mode == zmAlways);
    Item.Crc32 = aes ? 0 : r.Crc;  // AE-2: the authentication code stands in for the CRC
    if (Item.HasZip64 && Settings.Zip64Mode == zmDisabled)
        throw EDZVException(TNativeError::ItemNeedsZip64, Settings.ArchiveName, {Item.Work().SourceFileName});
    return true;
}

}  // namespace sorvel
