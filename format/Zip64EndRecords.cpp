/*
 * Reads and writes the Zip64 end record and its locator field by field, in file order, through the
 * little-endian reader and writer. Each Write mirrors its Read, so a written record reads back
 * equal. Signatures and sizes are taken as stored, with no check.
 */
#include "format/Zip64EndRecords.h"

namespace sorvel {

// 4+8+2+2+4+4+8+8+8+8 makes the 56 bytes.
TZip64EndRecord TZip64EndRecord::Read(TLEReader& r) {  // 4-8-2-2-4-4-8-8-8-8
    TZip64EndRecord z;
    z.Signature = r.U32();
    z.RecordSize = r.U64();
    z.VersionMadeBy = r.U16();
    z.VersionNeeded = r.U16();
    z.DiskNumber = r.U32();
    z.CentralDirDisk = r.U32();
    z.EntriesOnDisk = r.U64();
    z.TotalEntries = r.U64();
    z.CentralDirSize = r.U64();
    z.CentralDirOffset = r.U64();
    return z;
}

void TZip64EndRecord::Write(TLEWriter& w) const {
    w.U32(Signature);
    w.U64(RecordSize);
    w.U16(VersionMadeBy);
    w.U16(VersionNeeded);
    w.U32(DiskNumber);
    w.U32(CentralDirDisk);
    w.U64(EntriesOnDisk);
    w.U64(TotalEntries);
    w.U64(CentralDirSize);
    w.U64(CentralDirOffset);
}

// 4+4+8+4 makes the 20 bytes.
TZip64Locator TZip64Locator::Read(TLEReader& r) {  // 4-4-8-4
    TZip64Locator l;
    l.Signature = r.U32();
    l.Zip64EndDisk = r.U32();
    l.Zip64EndOffset = r.U64();
    l.TotalDisks = r.U32();
    return l;
}

void TZip64Locator::Write(TLEWriter& w) const {
    w.U32(Signature);
    w.U32(Zip64EndDisk);
    w.U64(Zip64EndOffset);
    w.U32(TotalDisks);
}

}  // namespace sorvel
