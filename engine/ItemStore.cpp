// The engine's side of item data: progress and password events around the block coding of ItemData,
// the directory fields an item gets when written, the checks an item passes when read.
#include <string>
#include <utility>

#include "engine/ItemSizes.h"
#include "engine/BaseArchiver.h"
#include "engine/VolumeWriter.h"
#include "engine/ItemData.h"
#include "engine/ItemPrefetch.h"
#include "format/Errors.h"
#include "format/LocalHeader.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {

// Reads the fixed part of the local header at the current position. The caller then skips the name
// and the extra field.
TLocalHeader ReadLocalHeader(TStream& archive) {
    uint8_t raw[TLocalHeader::Size];
    archive.ReadBuffer(raw, sizeof raw);
    TLEReader r(raw, sizeof raw);
    return TLocalHeader::Read(r);
}

}  // namespace

// Raised once per block, before it is read; false when the user cancelled.
bool TBaseArchiver::ReportBlockProgress(const std::string& ItemName, TDZVProcessOperation Op, double Done,
                                        double Total) {
    // A Total of 0 reports 0%. For example, fraction 0.5 with m_run.Processed 3 and m_run.Total 10
    // gives (0.5+3)/10*100 = 35 overall.
    const double fraction = Total > 0 ? Done / Total : 0;
    // A false from the per-file report stops the call before the overall report is raised.
    if (!ReportFile(ItemName, fraction * 100, Op, ppProcess)) return false;
    const double overall = m_run.Total > 0 ? (fraction + m_run.Processed) / m_run.Total * 100 : 0;
    return ReportOverall(overall, Op, ppProcess);
}

// Combines the archive-wide algorithm and crypto with the item's mode and password. Protection is
// left at its default.
TItemCoding TBaseArchiver::ItemCoding(const TDirItem& Item) const {
    TItemCoding coding;
    coding.Algorithm = ItemCompressionAlgorithm();
    coding.Mode = Item.ItemCompressionMode;
    coding.Crypto = ItemCryptoAlgorithm();
    coding.Password = Item.Work().Password;
    return coding;
}

bool TBaseArchiver::CompressItem(TStream& Source, TStream& Dest, TDirItem& Item, const TPreparedItem* Prepared) {
    const auto op = TDZVProcessOperation(Item.Operation);
    TItemDataEvents events;
    events.BeforeBlock = [&](double done, double total) { return ReportBlockProgress(Item.FileName, op, done, total); };

    TItemWriteResult r;
    // A prepared item is used only while the source still has the size it had when coded ahead.
    // Otherwise the item is coded here.
    if (Prepared && Prepared->Result.SourceSize == uint64_t(Source.Size())) {
        r = WritePreparedItem(*Prepared, Dest, events);
    } else {
        // Created on first use and kept, so every item coded here reuses the same buffers.
        if (!m_workspace) m_workspace = std::make_unique<TItemWorkspace>();
        r = WriteItemData(Source, Dest, ItemCoding(Item), events, ResolveThreads(m_threads), m_workspace.get());
    }
    const uint64_t sourceSize = r.SourceSize;
    // A short read that was not cancelled raises IncompleteSource with the expected and actual
    // sizes. A cancel returns false.
    if (r.BytesRead != sourceSize) {
        if (!r.Cancelled)
            throw EDZVException(TNativeError::IncompleteSource, m_fileName, {std::to_string(sourceSize), std::to_string(r.BytesRead)});
        return false;
    }
    // The sizes are set before the Zip64 check, because SetStoredSizes decides HasZip64. zmAlways
    // forces Zip64 records even for small sizes.
    SetStoredSizes(Item, r.BytesWritten, sourceSize, m_zip64Mode == zmAlways);
    Item.Crc32 = r.Crc;
    // By the time this raises, Item already holds the new sizes and CRC.
    if (Item.HasZip64 && m_zip64Mode == zmDisabled)
        throw EDZVException(TNativeError::ItemNeedsZip64, m_fileName, {Item.Work().SourceFileName});
    return true;
}

// Expects Archive to stand at the item's local header. Returns Done, Skipped, Cancelled or
// Damaged.
TExtractResult TBaseArchiver::ExtractItemData(TStream& Archive, TStream& Output, TDirItem& Item) {
    TDZVVolumeNumberInfo volume;
    volume.SetNumber(int32_t(Item.VolumeNumber()));  // the Zip64 disk number only where the field holds the marker
    // The last volume is TotalDisks - 1 when a Zip64 locator is present (3 disks give volume 2),
    // otherwise the end record's disk number.
    volume.SetLastVolumeNumber(m_dirManager->IsZip64() ? int32_t(m_dirManager->Zip64Locator().TotalDisks) - 1
                                                       : int32_t(m_dirManager->EndRecord().DiskNumber));

    const TLocalHeader local = ReadLocalHeader(Archive);
    Archive.Seek(int64_t(local.FileNameLength) + local.ExtraFieldLength, TSeekOrigin::soCurrent);

    const uint64_t compressedSize = Item.CompressedSize64();
    const uint64_t expectedSize = Item.UncompressedSize64();

    uint64_t written = 0;
    uint32_t crc = 0;
    // The traditional path keeps a running CRC-32, starting at all ones and complemented at the
    // end.
    if (!IsNativeItem(Item)) {
        CheckReadableMethod(Item);
        uint32_t running = 0xFFFFFFFFu;
        const TExtractResult read = ReadTraditionalItem(Item, Output, written, running, volume);
        if (read != TExtractResult::Done) return read;
        crc = ~running;
    } else {
        TItemDataEvents events;
        events.BeforeBlock = [&](double done, double total) {
            return ReportBlockProgress(Item.FileName, poExtract, done, total);
        };
        // A skip from DoPassword becomes false, which the data reader reports back as Skipped.
        events.AskPassword = [&](std::string& password) {
            bool skip = false;
            DoPassword(Item.FileName, password, skip);
            return !skip;
        };
        // Reads stored data across volumes, using this item's volume information.
        TStoredReader reader = [&](void* buffer, size_t n) { return ReadAcrossVolumes(buffer, n, volume); };
        if (!m_workspace) m_workspace = std::make_unique<TItemWorkspace>();
        const TItemReadResult r = ReadNativeItemData(reader, compressedSize, expectedSize, m_password, Output, events,
                                                     ResolveThreads(m_threads), m_workspace.get());
        // Checked in this order: Skipped, then Cancelled, then Damaged.
        if (r.Skipped) return TExtractResult::Skipped;
        if (r.Cancelled) return TExtractResult::Cancelled;
        if (!r.Ok) return TExtractResult::Damaged;
        written = r.BytesWritten;
        crc = r.Crc;
    }
    // The length is checked before the CRC, for both paths.
    if (written != expectedSize) return TExtractResult::Damaged;
    // A CRC mismatch passes only for a non-native item whose Zip entry carries no CRC. A native
    // item must always match.
    return crc == Item.Crc32 || (!IsNativeItem(Item) && !ZipItemHasCrc(Item)) ? TExtractResult::Done
                                                                              : TExtractResult::Damaged;
}

bool TBaseArchiver::ReadAcrossVolumes(void* Buffer, size_t Count, TDZVVolumeNumberInfo& Volume) {
    auto* out = static_cast<uint8_t*>(Buffer);
    size_t got = ArchiveStream()->Read(out, Count);
    while (got < Count) {
        // With spanning off, running short of bytes ends the read as failed.
        if (m_spanningMode == smNone) return false;
        const int32_t next = Volume.VolumeNumber() + 1;
        if (Volume.LastVolumeNumber() >= 0 && next > Volume.LastVolumeNumber()) return false;
        Volume.SetNumber(next);
        m_volumes->OpenVolume(Volume);  // raises native error 45 when the user refuses
        ArchiveStream()->SetPosition(0);
        const size_t r = ArchiveStream()->Read(out + got, Count - got);
        if (r == 0) return false;
        got += r;
    }
    return true;
}

// Resolves the name with FindFirst over all items and raises NoSuchItem when nothing matches.
bool TBaseArchiver::CheckItemPassword(const std::string& FileName, const std::string& Password) {
    CheckActive();
    TDZVArchiveItem found;
    if (!FindFirst(FileName, found, kSearchAllItems)) throw EDZVException(TNativeError::NoSuchItem, m_fileName, {FileName});
    return CheckItemPassword(found.Handle.Index, Password);
}

// Loops until the password opens the item or the user skips. Each round, DoPassword may replace
// m_password, and the new value is tried next.
bool TBaseArchiver::AcceptItemPassword(int Index) {
    for (;;) {
        if (CheckItemPassword(Index, m_password)) return true;
        const std::string name = m_dirManager->Directory().ItemPtr(Index).FileName;
        bool skip = false;
        // The name is shown with the platform's separators.
        DoPassword(ToPlatformSeparators(name), m_password, skip);
        if (skip) return false;
    }
}

// For an encrypted item, opens its volume, seeks past the local header to the data, and tests the
// password there. A non-native item is handed to CheckTraditionalHeader.
bool TBaseArchiver::CheckItemPassword(int Index, const std::string& Password) {
    CheckActive();
    const TDZVDirArray& items = std::as_const(*m_dirManager).Directory();
    if (Index < 0 || Index >= items.Count()) throw EDZVException(TNativeError::IndexOutOfBounds, m_fileName);
    const TDirItem& item = items.ItemPtr(Index);
    if (!item.IsEncrypted()) return true;

    // In a split archive the entry lies on its own volume, and its 50-byte header may run on into the next.
    TDZVVolumeNumberInfo volume;
    // The last volume number is set before opening, so that ReadAcrossVolumes knows where to stop.
    volume.SetLastVolumeNumber(m_dirManager->IsZip64() ? int32_t(m_dirManager->Zip64Locator().TotalDisks) - 1
                                                       : int32_t(m_dirManager->EndRecord().DiskNumber));
    volume.SetNumber(int32_t(item.VolumeNumber()));
    m_volumes->OpenVolume(volume);
    TStream& archive = *ArchiveStream();
    archive.SetPosition(int64_t(item.LocalHeaderOffset64()));
    const TLocalHeader local = ReadLocalHeader(archive);
    archive.Seek(int64_t(local.FileNameLength) + local.ExtraFieldLength, TSeekOrigin::soCurrent);
    if (!IsNativeItem(item)) return CheckTraditionalHeader(item, Password, volume);
    uint8_t raw[TItemDataHeader::Size];
    // A data header cut short, even across volumes, counts as not opened.
    if (!ReadAcrossVolumes(raw, sizeof raw, volume)) return false;
    TLEReader r(raw, sizeof raw);
    const TItemDataHeader header = TItemDataHeader::Read(r);
    // When the directory marks the item encrypted but its data header does not, the password is
    // rejected.
    if (!header.IsEncrypted()) return false;
    return PasswordMatches(header, Password);
}

}  // namespace sorvel
