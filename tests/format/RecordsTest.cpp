/*
 * Tests the fixed-size little-endian records of both archive flavours. Each record serializes with
 * RecordBytes to its fixed length and parses back equal with RecordFromBytes, and a buffer one
 * byte short must raise EStreamError. Fields are checked at their byte offsets, the signature,
 * version and method constants at their literal values. The central ZIP64 extra field is checked
 * to carry only the values whose header fields hold the markers, in header order.
 */
#include <gtest/gtest.h>

#include "format/CentralHeader.h"
#include "format/EndRecord.h"
#include "format/ItemDataHeader.h"
#include "format/LocalHeader.h"
#include "format/Zip64EndRecords.h"
#include "format/Zip64ExtraFields.h"

using namespace sorvel;

namespace {

// Every field gets a distinct value so that a swapped or mis-sized field shows in the round trip.
TLocalHeader SampleLocal() {
    TLocalHeader h;
    h.Signature = kNativeLocalSignature;
    h.VersionNeeded = kNativeItemVersion;
    h.Flags = 0x0801;
    h.Method = kMethodZLIB;
    h.LastModTime = 0x1234;
    h.LastModDate = 0x5678;
    h.Crc32 = 0x9ABCDEF0;
    h.CompressedSize = 0x11223344;
    h.UncompressedSize = 0x55667788;
    // FileNameLength is only a header value here; no name bytes follow, so the 30-byte record
    // round-trips on its own.
    h.FileNameLength = 0x99AA;
    h.ExtraFieldLength = 20;
    return h;
}

TCentralHeader SampleCentral() {
    TCentralHeader h;
    h.Signature = kZipCentralSignature;
    h.VersionMadeBy = 45;
    h.VersionNeeded = 20;
    h.Flags = 1;
    h.Method = 8;
    h.LastModTime = 0x0102;
    h.LastModDate = 0x0304;
    h.Crc32 = 0x05060708;
    h.CompressedSize = 0x090A0B0C;
    h.UncompressedSize = 0x0D0E0F10;
    h.FileNameLength = 0x1112;
    h.ExtraFieldLength = 0x1314;
    h.CommentLength = 0x1516;
    h.DiskNumberStart = 0x1718;
    h.InternalAttributes = 0x191A;
    h.ExternalAttributes = 0x1B1C1D1E;
    h.LocalHeaderOffset = 0x1F202122;
    return h;
}

template <class R>
void ExpectRoundTrip(const R& record, size_t size) {
    // size is the record's fixed length; a mismatch means a field is missing or was written with
    // the wrong width.
    std::vector<uint8_t> bytes = RecordBytes(record);
    ASSERT_EQ(bytes.size(), size);
    EXPECT_EQ(RecordFromBytes<R>(bytes), record);
    // One byte short is a read error, never a read past the buffer.
    bytes.pop_back();
    EXPECT_THROW(RecordFromBytes<R>(bytes), EStreamError);
}

}  // namespace

TEST(Records, RoundTripWithTheirFixedSizes) {
    ExpectRoundTrip(SampleLocal(), 30);
    ExpectRoundTrip(SampleCentral(), 46);

    TEndRecord e;
    e.Signature = kZipEndSignature;
    e.DiskNumber = 1;
    e.CentralDirDisk = 2;
    e.EntriesOnDisk = 3;
    e.TotalEntries = 4;
    e.CentralDirSize = 0x50607080;
    e.CentralDirOffset = 0x90A0B0C0;
    e.CommentLength = 0xFFFF;
    ExpectRoundTrip(e, 22);

    // RecordSize is 44, the 56-byte record less its 4-byte signature and the 8-byte size field;
    // the 64-bit counts have non-zero high halves, so a field written as 32 bits would lose them.
    TZip64EndRecord z;
    z.Signature = kZip64EndSignature;
    z.RecordSize = 44;
    z.VersionMadeBy = 45;
    z.VersionNeeded = 46;
    z.DiskNumber = 7;
    z.CentralDirDisk = 8;
    z.EntriesOnDisk = 0x100000001ULL;
    z.TotalEntries = 0x200000002ULL;
    z.CentralDirSize = 0x300000003ULL;
    z.CentralDirOffset = 0x400000004ULL;
    ExpectRoundTrip(z, 56);

    TZip64Locator l;
    l.Signature = kZip64LocatorSignature;
    l.Zip64EndDisk = 9;
    l.Zip64EndOffset = 0x123456789ABULL;
    l.TotalDisks = 1;
    ExpectRoundTrip(l, 20);

    // Both sizes exceed 32 bits; the 20 bytes match two 8-byte sizes after the same 4-byte id and
    // length header that the central form below shows.
    TLocalZip64Extra x;
    x.UncompressedSize = 0x1FFFFFFFFULL;
    x.CompressedSize = 0x2FFFFFFFFULL;
    ExpectRoundTrip(x, 20);

    TItemDataHeader d;
    d.BlockSize = 0x80000;
    d.StoredSize = 50;
    d.PlainSize = 7;
    d.DataCrc = 0xCAFEBABE;
    d.BlockCount = 3;
    d.Algorithm = 2;
    d.Mode = 9;
    d.Crypto = 7;
    d.CheckCrc = 0xDEADBEEF;
    // CheckBlock gets 16 distinct bytes, 0xA0 to 0xAF, so an offset error inside it shows in the
    // 50-byte round trip.
    for (uint8_t i = 0; i < 16; ++i) d.CheckBlock[i] = uint8_t(0xA0 + i);
    ExpectRoundTrip(d, 50);
}

TEST(Records, FieldsSitAtTheirOffsetsInLittleEndian) {
    std::vector<uint8_t> local = RecordBytes(SampleLocal());
    // Bytes 0 to 3 are the native local signature; version needed sits at offset 4 as 0x4114,
    // which is kNativeItemVersion (16660), the CRC at 14, and the name and extra lengths at 26 and
    // 28.
    EXPECT_EQ(std::vector<uint8_t>(local.begin(), local.begin() + 4), (std::vector<uint8_t>{0x61, 0x5C, 0x04, 0x05}));
    EXPECT_EQ(LoadLE16(&local[4]), 0x4114);
    EXPECT_EQ(LoadLE32(&local[14]), 0x9ABCDEF0u);
    EXPECT_EQ(LoadLE16(&local[26]), 0x99AA);
    EXPECT_EQ(LoadLE16(&local[28]), 20);

    std::vector<uint8_t> central = RecordBytes(SampleCentral());
    EXPECT_EQ(LoadLE32(&central[0]), 0x02014B50u);
    // In the central header the comment length, disk start, external attributes and local offset
    // sit at 32, 34, 38 and 42; the 4-byte offset ends the 46-byte record.
    EXPECT_EQ(LoadLE16(&central[32]), 0x1516);
    EXPECT_EQ(LoadLE16(&central[34]), 0x1718);
    EXPECT_EQ(LoadLE32(&central[38]), 0x1B1C1D1Eu);
    EXPECT_EQ(LoadLE32(&central[42]), 0x1F202122u);

    // A default end record is the 4 signature bytes followed by 18 zero bytes.
    TEndRecord end;
    end.Signature = kNativeEndSignature;
    EXPECT_EQ(RecordBytes(end), (std::vector<uint8_t>{0x41, 0x41, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0,
                                                       0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0}));

    TItemDataHeader d;  // not encrypted: crypto algorithm -1
    d.Algorithm = 1;
    d.Mode = 6;
    std::vector<uint8_t> header = RecordBytes(d);
    // Algorithm and mode are single bytes at 20 and 21, and the crypto value is a 16-bit field at
    // 22, where its default reads back as 0xFFFF and IsEncrypted reports false.
    EXPECT_EQ(header[20], 1);
    EXPECT_EQ(header[21], 6);
    EXPECT_EQ(LoadLE16(&header[22]), 0xFFFF);
    EXPECT_FALSE(d.IsEncrypted());
}

TEST(Records, SignaturesAndVersionsOfBothFlavours) {
    struct Case {
        uint32_t value;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {kNativeLocalSignature, {0x61, 0x5C, 0x04, 0x05}},   {kZipLocalSignature, {0x50, 0x4B, 0x03, 0x04}},
        {kNativeCentralSignature, {0x61, 0x5C, 0x02, 0x03}}, {kZipCentralSignature, {0x50, 0x4B, 0x01, 0x02}},
        {kNativeEndSignature, {0x41, 0x41, 0x05, 0x06}},     {kZipEndSignature, {0x50, 0x4B, 0x05, 0x06}},
        {kZip64EndSignature, {0x50, 0x4B, 0x06, 0x06}},      {kZip64LocatorSignature, {0x50, 0x4B, 0x06, 0x07}},
    };
    // StoreLE32 writes the low byte first, so each constant's bytes appear here in the order they
    // lie in the file.
    for (const Case& c : cases) {
        uint8_t b[4];
        StoreLE32(b, c.value);
        EXPECT_EQ(std::vector<uint8_t>(b, b + 4), c.bytes);
    }
    // 16660 is 0x4114, the value seen at offset 4 of the native local header above; the native
    // method codes count down from 255.
    EXPECT_EQ(kNativeItemVersion, 16660);
    EXPECT_EQ(kNativeItemVersionZip64, 16685);
    EXPECT_EQ(kZipItemVersion, 20);
    EXPECT_EQ(kZipItemVersionZip64, 45);
    EXPECT_EQ(kMethodStored, 255);
    EXPECT_EQ(kMethodZLIB, 254);
    EXPECT_EQ(kMethodBZIP, 253);
    EXPECT_EQ(kMethodPPM, 252);
}

TEST(Records, CentralZip64ExtraHoldsOnlyTheMarkedValuesInOrder) {
    TCentralHeader h;
    h.UncompressedSize = kZip64Marker32;
    h.LocalHeaderOffset = kZip64Marker32;
    h.DiskNumberStart = kZip64Marker16;
    // ForMarkers flags each header field that holds the 32- or 16-bit marker: here uncompressed
    // size, local offset and disk start, but not compressed size.
    TCentralZip64Extra x = TCentralZip64Extra::ForMarkers(h);
    x.UncompressedSize = 0x123456789ULL;
    x.LocalHeaderOffset = 0x987654321ULL;
    x.DiskNumber = 0x00010002;
    // 4 header bytes, two 8-byte values and a 4-byte disk number make 24; the length at offset 2
    // counts only the 20 data bytes.
    ASSERT_EQ(x.FieldSize(), 4u + 8 + 8 + 4);
    std::vector<uint8_t> bytes;
    TLEWriter w(bytes);
    x.Write(w);
    ASSERT_EQ(bytes.size(), x.FieldSize());
    EXPECT_EQ(LoadLE16(&bytes[0]), kZip64ExtraID);
    EXPECT_EQ(LoadLE16(&bytes[2]), 20);
    EXPECT_EQ(LoadLE64(&bytes[4]), 0x123456789ULL);
    EXPECT_EQ(LoadLE64(&bytes[12]), 0x987654321ULL);

    // ParseData gets the data after the 4-byte header and uses h to know which values are present
    // and in which order.
    TCentralZip64Extra back = TCentralZip64Extra::ParseData(bytes.data() + 4, bytes.size() - 4, h);
    EXPECT_EQ(back.UncompressedSize, x.UncompressedSize);
    EXPECT_EQ(back.LocalHeaderOffset, x.LocalHeaderOffset);
    EXPECT_EQ(back.DiskNumber, 2u);  // a reader takes the low 16 bits
    EXPECT_FALSE(back.HasCompressedSize);

    // A value the block no longer holds is not taken.
    TCentralZip64Extra cut = TCentralZip64Extra::ParseData(bytes.data() + 4, 12, h);
    // 12 data bytes hold the 8-byte size but only 4 of the offset's 8, so the offset is left unset
    // rather than read past the cut.
    EXPECT_TRUE(cut.HasUncompressedSize);
    EXPECT_FALSE(cut.HasLocalHeaderOffset);

    // A header with no markers needs no extra field at all: size 0, not a bare 4-byte header.
    EXPECT_EQ(TCentralZip64Extra::ForMarkers(TCentralHeader()).FieldSize(), 0u);
}
