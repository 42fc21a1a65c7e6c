/*
 * Converts a central directory header to and from its 46 little-endian bytes, one field at a time
 * in file order.
 */
#include "format/CentralHeader.h"

namespace sorvel {

// Each reader call moves the position forward, so the order of these lines must match Write;
// swapping two lines would silently mix up the fields.
TCentralHeader TCentralHeader::Read(TLEReader& r) {  // 4-2-2-2-2-2-2-4-4-4-2-2-2-2-2-4-4
    TCentralHeader h;
    h.Signature = r.U32();
    h.VersionMadeBy = r.U16();
    h.VersionNeeded = r.U16();
    h.Flags = r.U16();
    h.Method = r.U16();
    h.LastModTime = r.U16();
    h.LastModDate = r.U16();
    h.Crc32 = r.U32();
    h.CompressedSize = r.U32();
    h.UncompressedSize = r.U32();
    h.FileNameLength = r.U16();
    h.ExtraFieldLength = r.U16();
    h.CommentLength = r.U16();
    h.DiskNumberStart = r.U16();
    h.InternalAttributes = r.U16();
    h.ExternalAttributes = r.U32();
    // This may hold the Zip64 marker; TDirItem::LocalHeaderOffset64 then gives the real offset.
    h.LocalHeaderOffset = r.U32();
    return h;
}

// Writes the fields in the same order Read reads them, so reading back the written bytes gives an
// equal header.
void TCentralHeader::Write(TLEWriter& w) const {
    w.U32(Signature);
    w.U16(VersionMadeBy);
    w.U16(VersionNeeded);
    w.U16(Flags);
    w.U16(Method);
    w.U16(LastModTime);
    w.U16(LastModDate);
    w.U32(Crc32);
    w.U32(CompressedSize);
    w.U32(UncompressedSize);
    w.U16(FileNameLength);
    w.U16(ExtraFieldLength);
    w.U16(CommentLength);
    w.U16(DiskNumberStart);
    w.U16(InternalAttributes);
    w.U32(ExternalAttributes);
    w.U32(LocalHeaderOffset);
}

}  // namespace sorvel
