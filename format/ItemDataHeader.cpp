/*
 * Reads and writes the 50-byte item data header field by field in little-endian order; Read and
 * Write use the same fields in the same order, so a written header reads back equal.
 */
#include "format/ItemDataHeader.h"

namespace sorvel {

TItemDataHeader TItemDataHeader::Read(TLEReader& r) {  // 4-4-4-4-4-1-1-2-4-16-6
    TItemDataHeader h;
    h.BlockSize = r.U32();
    h.StoredSize = r.U32();
    h.PlainSize = r.U32();
    h.DataCrc = r.U32();
    h.BlockCount = r.U32();
    h.Algorithm = r.U8();
    h.Mode = r.U8();
    h.Crypto = r.I16();
    h.CheckCrc = r.U32();
    r.Bytes(h.CheckBlock.data(), h.CheckBlock.size());
    // The fields so far take 44 bytes; the six reserved bytes bring the read to exactly Size, 50.
    r.Skip(6);
    return h;
}

void TItemDataHeader::Write(TLEWriter& w) const {
    w.U32(BlockSize);
    w.U32(StoredSize);
    w.U32(PlainSize);
    w.U32(DataCrc);
    w.U32(BlockCount);
    w.U8(Algorithm);
    w.U8(Mode);
    w.I16(Crypto);
    w.U32(CheckCrc);
    w.Bytes(CheckBlock.data(), CheckBlock.size());
    w.Zeros(6);
}

}  // namespace sorvel
