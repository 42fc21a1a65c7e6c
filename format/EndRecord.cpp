/*
 * Reads and writes the end record's eight fields in little-endian order, as declared, so reading
 * bytes produced by Write gives an equal record; the widths add up to 22 bytes, and the comment
 * bytes are not handled here.
 */
#include "format/EndRecord.h"

namespace sorvel {

TEndRecord TEndRecord::Read(TLEReader& r) {  // 4-2-2-2-2-4-4-2
    TEndRecord e;
    e.Signature = r.U32();
    e.DiskNumber = r.U16();
    e.CentralDirDisk = r.U16();
    e.EntriesOnDisk = r.U16();
    e.TotalEntries = r.U16();
    e.CentralDirSize = r.U32();
    e.CentralDirOffset = r.U32();
    e.CommentLength = r.U16();
    return e;
}

void TEndRecord::Write(TLEWriter& w) const {
    w.U32(Signature);
    w.U16(DiskNumber);
    w.U16(CentralDirDisk);
    w.U16(EntriesOnDisk);
    w.U16(TotalEntries);
    w.U32(CentralDirSize);
    w.U32(CentralDirOffset);
    w.U16(CommentLength);
}

}  // namespace sorvel
