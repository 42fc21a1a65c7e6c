// The reading of item data: the local header, then native blocks (ItemData) or a ZIP item
// (ZipItemReader.cpp), across the volumes of a spanned archive; and the password check of one item.
#include "engine/ItemIO.h"

#include <string>
#include <utility>

#include "engine/ExtractPrefetch.h"
#include "engine/VolumeWriter.h"
#include "format/Errors.h"
#include "format/LocalHeader.h"
#include "format/ProtectedDirectory.h"

namespace sorvel {

namespace {

// Leaves archive at the item's data, behind its local header and the header's name and extra field.
void PositionAtItemData(TStream& archive, const TDirItem& item) {
    archive.SetPosition(int64_t(item.LocalHeaderOffset64()));
    uint8_t raw[TLocalHeader::Size];
    archive.ReadBuffer(raw, sizeof raw);
    TLEReader r(raw, sizeof raw);
    const TLocalHeader local = TLocalHeader::Read(r);
    archive.Seek(int64_t(local.FileNameLength) + local.ExtraFieldLength, TSeekOrigin::soCurrent);
}

}  // namespace

TItemReader::TItemReader(TVolumeWriter& Volumes, TItemEventSink Events)
    : m_volumes(Volumes), m_events(std::move(Events)) {}

TItemReader::~TItemReader() = default;

TStream& TItemReader::Archive() {
    TStream& stream = *m_volumes.Stream();
    if (!m_readAhead) return stream;
    m_ahead.Attach(stream);
    return m_ahead;
}

void TItemReader::SetReadAhead(bool On) {
    m_ahead.Forget();
    m_readAhead = On;
}

bool TItemReader::Progress(const TDirItem& Item, double Done, double Total) {
    return !m_events.Progress || m_events.Progress(Item.FileName, poExtract, Done, Total);
}

TExtractResult TItemReader::Read(TStream& Output, TDirItem& Item, TDZVVolumeNumberInfo& Volume,
                                 std::string& Password, const TItemDataSettings& Settings) {
    const uint64_t compressedSize = Item.CompressedSize64();
    const uint64_t expectedSize = Item.UncompressedSize64();
    // An item decoded ahead needs nothing more of the archive: its local header was read for the decoding.
    const TDecodedItem* decoded = nullptr;
    if (m_prefetch && IsNativeItem(Item))
        decoded = m_prefetch->Take(Item.LocalHeaderOffset64(), compressedSize, expectedSize,
                                   Item.IsEncrypted() ? Password : std::string());
    // Bytes in a file written ahead serve only as that file, taken over as the output.
    if (decoded && decoded->InFile && !decoded->FileIsOutput) decoded = nullptr;
    if (!decoded) PositionAtItemData(Archive(), Item);

    uint64_t written = 0;
    uint32_t crc = 0;
    bool sealedCrc = false;  // a protected item: its masked CRC-32 was checked with its blocks
    if (!IsNativeItem(Item)) {
        CheckReadableMethod(Item, Settings.ArchiveName);
        uint32_t running = 0xFFFFFFFFu;
        const TExtractResult read = ReadZipItem(Item, Output, written, running, Volume, Password, Settings);
        if (read != TExtractResult::Done) return read;
        crc = ~running;
    } else {
        TItemDataEvents events;
        events.BeforeBlock = [&](double done, double total) { return Progress(Item, done, total); };
        events.AskPassword = [&](std::string& password) {
            return m_events.AskPassword && m_events.AskPassword(Item.FileName, password);
        };
        TStoredReader reader = [&](void* buffer, size_t n) { return ReadAcrossVolumes(buffer, n, Volume, Settings); };
        if (!m_workspace) m_workspace = std::make_unique<TItemWorkspace>();
        std::optional<TItemProtection> protection;
        if (const auto id = ProtectedItemId(Item)) protection = TItemProtection{Settings.Keys, *id};
        const TItemReadResult r = decoded ? WriteDecodedItem(*decoded, Output, events)
                                          : ReadNativeItemData(reader, compressedSize, expectedSize, Password, Output,
                                                               events, ResolveThreads(Settings.Threads),
                                                               m_workspace.get(), protection ? &*protection : nullptr);
        sealedCrc = protection.has_value();
        if (r.Skipped) return TExtractResult::Skipped;
        if (r.Cancelled) return TExtractResult::Cancelled;
        if (!r.Ok) return TExtractResult::Damaged;
        written = r.BytesWritten;
        crc = r.Crc;
    }
    if (written != expectedSize) return TExtractResult::Damaged;
    return crc == Item.Crc32 || sealedCrc || (!IsNativeItem(Item) && !ZipItemHasCrc(Item)) ? TExtractResult::Done
                                                                              : TExtractResult::Damaged;
}

bool TItemReader::ReadAcrossVolumes(void* Buffer, size_t Count, TDZVVolumeNumberInfo& Volume,
                                    const TItemDataSettings& Settings) {
    auto* out = static_cast<uint8_t*>(Buffer);
    size_t got = Archive().Read(out, Count);
    while (got < Count) {
        if (!Settings.Spanned) return false;
        const int32_t next = Volume.VolumeNumber() + 1;
        if (Volume.LastVolumeNumber() >= 0 && next > Volume.LastVolumeNumber()) return false;
        Volume.SetNumber(next);
        m_volumes.OpenVolume(Volume);  // raises native error 45 when the user refuses
        Archive().SetPosition(0);
        const size_t r = Archive().Read(out + got, Count - got);
        if (r == 0) return false;
        got += r;
    }
    return true;
}

bool TItemReader::PasswordOpens(const TDirItem& Item, TDZVVolumeNumberInfo& Volume, const std::string& Password,
                                const TItemDataSettings& Settings) {
    // In a split archive the entry lies on its own volume, and its 50-byte header may run on into the next.
    m_volumes.OpenVolume(Volume);
    PositionAtItemData(Archive(), Item);
    if (!IsNativeItem(Item)) return CheckTraditionalHeader(Item, Password, Volume, Settings);
    uint8_t raw[TItemDataHeader::Size];
    if (!ReadAcrossVolumes(raw, sizeof raw, Volume, Settings)) return false;
    TLEReader r(raw, sizeof raw);
    const TItemDataHeader header = TItemDataHeader::Read(r);
    if (!header.IsEncrypted()) return false;
    // A protected item proves no password by itself: only its archive's key record does, and that is gone
    // when this is asked (a directory rebuilt from the item headers).
    if (header.Crypto == caXChaCha20) throw EDZVException(TNativeError::KeyRecordUnreadable, Settings.ArchiveName);
    return PasswordMatches(header, Password);
}

}  // namespace sorvel
