/*
 * Keeps an entry's central record bytes as read and gives them back on writing when nothing but
 * the entry's offset changed. MakeStoredRecord snapshots the fixed fields, decoded name and
 * comment, true sizes and raw bytes. StoredRecordFor compares the item with that snapshot, then
 * patches the present offset into a copy: into the Zip64 field when the record's 32-bit offset is
 * the marker, else into the fixed part.
 */
#include "format/StoredCentralRecord.h"

#include <algorithm>

#include "platform/ByteOrder.h"

namespace sorvel {

namespace {

// Patched only when the record has no Zip64 offset.
constexpr size_t kOffsetFieldAt = 42;  // local header offset within the fixed part


// Where the Zip64 offset value lies in the record, 0 when it has none.
size_t Zip64OffsetPosition(const TStoredCentralRecord& record) {
    const TCentralHeader& h = record.Header;
    // Only a marker offset has its true value in the Zip64 field.
    if (h.LocalHeaderOffset != kZip64Marker32) return 0;
    const std::vector<uint8_t>& b = record.Bytes;
    size_t pos = kCentralHeaderSize + h.FileNameLength;
    const size_t end = std::min(b.size(), pos + h.ExtraFieldLength);
    // Walks the extra fields; pos < end stops the loop when the name runs past the bytes and end -
    // pos has wrapped.
    while (end - pos >= 4 && pos < end) {
        const uint16_t id = LoadLE16(b.data() + pos);
        const size_t size = LoadLE16(b.data() + pos + 2);
        const size_t data = pos + 4;
        if (size > end - data) return 0;
        if (id == kZip64ExtraID) {
            size_t at = data;
            // The Zip64 values lie in the order uncompressed size, compressed size, offset, each
            // present only when its 32-bit field holds the marker; with only the offset marked, at
            // stays at data.
            if (h.UncompressedSize == kZip64Marker32) at += 8;
            if (h.CompressedSize == kZip64Marker32) at += 8;
            // 0 when the field is too short to hold the offset.
            return at + 8 <= data + size ? at : 0;
        }
        pos = data + size;
    }
    return 0;
}

}  // namespace

std::shared_ptr<const TStoredCentralRecord> MakeStoredRecord(const TDirItem& item, const uint8_t* fixed,
                                                             const std::string& name, const std::vector<uint8_t>& extra,
                                                             const std::string& comment) {
    auto record = std::make_shared<TStoredCentralRecord>();
    record->Header = item;
    record->FileName = item.FileName;
    record->Comment = item.Comment;
    record->UncompressedSize = item.UncompressedSize64();
    record->CompressedSize = item.CompressedSize64();
    record->Bytes.assign(fixed, fixed + kCentralHeaderSize);
    record->Bytes.insert(record->Bytes.end(), name.begin(), name.end());
    record->Bytes.insert(record->Bytes.end(), extra.begin(), extra.end());
    record->Bytes.insert(record->Bytes.end(), comment.begin(), comment.end());
    return record;
}

bool StoredRecordFor(const TDirItem& item, std::vector<uint8_t>& out) {
    if (!item.StoredRecord || item.IsNew) return false;
    const TStoredCentralRecord& record = *item.StoredRecord;
    // Every field but the place must be as read.
    TCentralHeader now = item;
    now.LocalHeaderOffset = record.Header.LocalHeaderOffset;
    if (!(now == record.Header) || item.FileName != record.FileName || item.Comment != record.Comment ||
        item.UncompressedSize64() != record.UncompressedSize || item.CompressedSize64() != record.CompressedSize)
        return false;
    const uint64_t offset = item.LocalHeaderOffset64();
    const size_t zip64At = Zip64OffsetPosition(record);
    // A marker offset without a readable Zip64 field has nowhere to put the new offset.
    if (record.Header.LocalHeaderOffset == kZip64Marker32 && zip64At == 0) return false;
    // Without a Zip64 field, an offset at or above the marker does not fit the 32-bit field.
    if (zip64At == 0 && offset >= kZip64Marker32) return false;
    out = record.Bytes;
    if (zip64At != 0)
        StoreLE64(out.data() + zip64At, offset);
    else
        StoreLE32(out.data() + kOffsetFieldAt, uint32_t(offset));
    return true;
}

}  // namespace sorvel
