/*
 * Encodes and decodes the Zip64 extra fields through the little-endian reader and writer. The
 * local field is fixed. The central one carries only the values whose central header field holds
 * the Zip64 marker, in the order uncompressed size, compressed size, local header offset, disk
 * number. ForMarkers or ParseData set its presence flags, which FieldSize and Write then follow.
 */
#include "format/Zip64ExtraFields.h"

namespace sorvel {

// HeaderID and DataSize are kept as read, with no check.
TLocalZip64Extra TLocalZip64Extra::Read(TLEReader& r) {  // 2-2-8-8
    TLocalZip64Extra x;
    x.HeaderID = r.U16();
    x.DataSize = r.U16();
    x.UncompressedSize = r.U64();
    x.CompressedSize = r.U64();
    return x;
}

void TLocalZip64Extra::Write(TLEWriter& w) const {
    w.U16(HeaderID);
    w.U16(DataSize);
    w.U64(UncompressedSize);
    w.U64(CompressedSize);
}

TCentralZip64Extra TCentralZip64Extra::ForMarkers(const TCentralHeader& h) {
    TCentralZip64Extra x;
    x.HasUncompressedSize = h.UncompressedSize == kZip64Marker32;
    x.HasCompressedSize = h.CompressedSize == kZip64Marker32;
    x.HasLocalHeaderOffset = h.LocalHeaderOffset == kZip64Marker32;
    x.HasDiskNumber = h.DiskNumberStart == kZip64Marker16;
    return x;
}

size_t TCentralZip64Extra::FieldSize() const {
    size_t n = 8 * (size_t(HasUncompressedSize) + size_t(HasCompressedSize) + size_t(HasLocalHeaderOffset)) +
               4 * size_t(HasDiskNumber);
    // With both sizes marked, 16 data bytes plus 4 give 20; with none marked the result is 0, so
    // Write emits nothing.
    return n ? n + 4 : 0;
}

TCentralZip64Extra TCentralZip64Extra::ParseData(const uint8_t* data, size_t size, const TCentralHeader& h) {
    TCentralZip64Extra x;
    TLEReader r(data, size);
    // Each value is read only when its marker is set and the block still holds it; otherwise its
    // flag stays false.
    if (h.UncompressedSize == kZip64Marker32 && r.Remaining() >= 8) {
        x.HasUncompressedSize = true;
        x.UncompressedSize = r.U64();
    }
    if (h.CompressedSize == kZip64Marker32 && r.Remaining() >= 8) {
        x.HasCompressedSize = true;
        x.CompressedSize = r.U64();
    }
    if (h.LocalHeaderOffset == kZip64Marker32 && r.Remaining() >= 8) {
        x.HasLocalHeaderOffset = true;
        x.LocalHeaderOffset = r.U64();
    }
    if (h.DiskNumberStart == kZip64Marker16 && r.Remaining() >= 2) {
        x.HasDiskNumber = true;
        x.DiskNumber = r.U16();
    }
    return x;
}

void TCentralZip64Extra::Write(TLEWriter& w) const {
    size_t size = FieldSize();
    if (size == 0) return;
    w.U16(kZip64ExtraID);
    w.U16(uint16_t(size - 4));
    if (HasUncompressedSize) w.U64(UncompressedSize);
    if (HasCompressedSize) w.U64(CompressedSize);
    if (HasLocalHeaderOffset) w.U64(LocalHeaderOffset);
    if (HasDiskNumber) w.U32(DiskNumber);
}

}  // namespace sorvel
