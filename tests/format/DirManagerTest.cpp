/*
 * Tests TDZVDirManager on archives held in memory streams. They write directories and end records,
 * load them back (also after a prepended stub, past a damaged end record, and with Zip64 records),
 * and compare exact bytes. Most tests build bytes with the fixture helpers or by hand, open them
 * through TOpened, and call LoadDirectory once before reading the directory. Every save uses
 * TDirectoryPlace::OverOld, so an archive that is loaded and saved again can be compared byte for
 * byte with what was read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

#include "format/ArchiveFixtures.h"
#include "format/ArchiveItem.h"
#include "format/DirManager.h"
#include "format/Errors.h"
#include "format/Zip64ExtraFields.h"
#include "platform/TestDir.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// A manager on a memory stream holding the given bytes, through a single-volume host.
struct TOpened {
    // Members are built in declaration order, so the stream exists before the host takes its
    // address, and the host exists before the manager. The false argument keeps the given bytes.
    // With true, as in SfxStubComesFirstAndTheDirectoryOffsetIsItsSize, the stream's old bytes are
    // replaced by a new archive.
    explicit TOpened(const std::vector<uint8_t>& bytes, TDZVDirSettings settings = {}) : host(&stream, settings) {
        stream.Data() = bytes;
        manager = std::make_unique<TDZVDirManager>(stream, host, false);
    }
    // The constructor only wires the parts together, so FindEndRecord, FindLocalHeader and
    // IsEndRecordPresent can be tested on a manager that was never loaded. Calling Load reads the
    // directory.
    TDZVDirManager& Load() {
        manager->LoadDirectory();
        return *manager;
    }
    TMemoryStream stream;
    TDZVSingleVolumeHost host;
    std::unique_ptr<TDZVDirManager> manager;
};

// A file, a directory entry carrying both directory and archive attributes, and a file inside that
// directory. Rebuilding from local headers changes the directory's attributes, as
// DirManager.CommentOf65535BytesIsFound... checks.
std::vector<TItemSpec> ThreeItems() {
    return {{"a.txt", "alpha alpha"}, {"d/", "", kAttrDirectory | kAttrArchive}, {"d/b.txt", "bravo"}};
}

// Reads four little-endian bytes at pos, so pos + 4 must lie within bytes.
uint32_t Signature32At(const std::vector<uint8_t>& bytes, uint64_t pos) { return LoadLE32(bytes.data() + pos); }

// Writes one central record of item (name "x.txt", then extra and comment as given) and the end record
// behind the local item already in stream.
void AppendOneEntryDirectory(TMemoryStream& stream, TDirItem item, const std::vector<uint8_t>& extra,
                             const std::string& comment) {
    // The directory starts where the local item ends, so this size becomes CentralDirOffset.
    const int64_t dirStart = stream.Size();
    item.ExtraFieldLength = uint16_t(extra.size());
    item.CommentLength = uint16_t(comment.size());
    std::vector<uint8_t> dir;
    TLEWriter w(dir);
    // Only the fixed part of the header is written. The name, extra field and comment follow it in
    // that order, matching the lengths set above.
    static_cast<const TCentralHeader&>(item).Write(w);
    // The name written is always "x.txt", so callers pass an item that was built for that name.
    w.Bytes("x.txt", 5);
    w.Bytes(extra.data(), extra.size());
    w.Bytes(comment.data(), comment.size());
    stream.WriteBuffer(dir.data(), dir.size());
    TEndRecord end;
    end.Signature = kNativeEndSignature;
    // The disk count and the total count both say one, because this helper writes exactly one
    // central record.
    end.EntriesOnDisk = end.TotalEntries = 1;
    end.CentralDirSize = uint32_t(dir.size());
    end.CentralDirOffset = uint32_t(dirStart);
    WriteStreamRecord(stream, end);
}

}  // namespace

// A new archive with no items saves to nothing but the 22-byte end record followed by the 5
// comment bytes, 27 bytes in all.
TEST(DirManager, EmptyArchiveIsExactlyTheNativeEndRecordAndItsComment) {
    TMemoryStream stream;
    TDZVSingleVolumeHost host(&stream);
    TDZVDirManager manager(stream, host, true);
    manager.SetArchiveComment("hello");
    manager.SaveDirectory(TDirectoryPlace::OverOld);
    std::vector<uint8_t> expected = {0x41, 0x41, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0};
    expected.insert(expected.end(), {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(stream.Data(), expected);

    // Reloading must recover the comment from behind the end record and must find no stub, because
    // the record starts at offset 0.
    TOpened reopened(stream.Data());
    TDZVDirManager& loaded = reopened.Load();
    EXPECT_EQ(loaded.Directory().Count(), 0);
    EXPECT_EQ(loaded.ArchiveComment(), "hello");
    EXPECT_EQ(loaded.StubOffset(), 0);
    EXPECT_TRUE(loaded.IsNativeArchive());
}

// A 3000-byte stub named in the settings is copied in front of the archive. StubOffset already
// reports its size before anything is saved.
TEST(DirManager, SfxStubComesFirstAndTheDirectoryOffsetIsItsSize) {
    TTestDir dir;
    std::string stub(3000, '\0');
    // A varying pattern, so the byte comparison below would catch a shifted or partial copy.
    for (size_t i = 0; i < stub.size(); ++i) stub[i] = char(i * 7);
    TDZVDirSettings settings;
    settings.SFXStub = dir.Write("stub.bin", stub);
    TMemoryStream stream;
    stream.Data() = {1, 2, 3};  // a new archive replaces whatever the stream held
    TDZVSingleVolumeHost host(&stream, settings);
    TDZVDirManager manager(stream, host, true);
    EXPECT_EQ(manager.StubOffset(), 3000);
    manager.SaveDirectory(TDirectoryPlace::OverOld);
    const std::vector<uint8_t>& bytes = stream.Data();
    // 3000 stub bytes plus the 22-byte end record. The three bytes the stream held before are
    // gone.
    ASSERT_EQ(bytes.size(), 3022u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3000), stub);
    EXPECT_EQ(Signature32At(bytes, 3000), kNativeEndSignature);
    // The directory-offset field, 16 bytes into the end record, counts from the file start, so
    // with an empty directory it equals the stub size.
    EXPECT_EQ(LoadLE32(&bytes[3000 + 16]), 3000u);

    TOpened reopened(bytes);
    EXPECT_EQ(reopened.Load().Directory().Count(), 0);
    EXPECT_EQ(reopened.manager->StubOffset(), 3000);
}

// 65535 is the largest comment a 16-bit length can describe, so the end record found this way sits
// 65535 + 22 bytes before the file end.
TEST(DirManager, CommentOf65535BytesIsFoundAndOneMoreByteHidesTheEndRecord) {
    std::string comment(65535, 'c');
    std::vector<uint8_t> bytes = BuildArchive(ThreeItems(), true, comment);
    TOpened opened(bytes);
    EXPECT_TRUE(opened.manager->FindEndRecord(kNativeEndSignature).Found);
    TDZVDirManager& m = opened.Load();
    EXPECT_EQ(m.Directory().Count(), 3);
    EXPECT_EQ(m.ArchiveComment(), comment);

    // One byte more: no record ends exactly at the end, and the directory is rebuilt from the local headers.
    bytes.push_back('!');
    TOpened damaged(bytes);
    EXPECT_FALSE(damaged.manager->FindEndRecord(kNativeEndSignature).Found);
    TDZVDirManager& r = damaged.Load();
    ASSERT_EQ(r.Directory().Count(), 3);
    // The rebuilt items carry no comments, because local headers hold none, and they take the
    // native central signature.
    EXPECT_EQ(r.ArchiveComment(), "");
    const char* names[] = {"a.txt", "d/", "d/b.txt"};
    // The rebuilt directory entry keeps only the directory bit, and each file gets only the
    // archive bit.
    uint32_t attrs[] = {kAttrArchive, kAttrDirectory, kAttrArchive};
    for (int32_t i = 0; i < 3; ++i) {
        const TDirItem& item = r.Directory().ItemPtr(i);
        EXPECT_EQ(item.FileName, names[i]);
        EXPECT_EQ(item.ExternalAttributes, attrs[i]);
        EXPECT_EQ(item.Comment, "");
        EXPECT_EQ(item.Signature, kNativeCentralSignature);
        EXPECT_EQ(Signature32At(bytes, item.LocalHeaderOffset), kNativeLocalSignature);
    }
    // The CRC is taken from the local header of the third item.
    EXPECT_EQ(r.Directory().ItemPtr(2).Crc32, Crc("bravo"));
}

// Junk text and an empty stream both fail, with native error 35, because neither an end record nor
// a local header is found. The message is prefixed with the settings' archive file name.
TEST(DirManager, NeitherEndRecordNorLocalHeaderIsAnInvalidArchive) {
    for (std::string content : {std::string("not an archive at all"), std::string()}) {
        TDZVDirSettings settings;
        settings.ArchiveFileName = "/data/x.kvx";
        TOpened opened(std::vector<uint8_t>(content.begin(), content.end()), settings);
        try {
            opened.Load();
            ADD_FAILURE() << "loaded";
        } catch (const EDZVException& e) {
            EXPECT_EQ(e.NativeError(), 35);
            EXPECT_STREQ(e.what(), "/data/x.kvx: Invalid archive file. - Native error: 00035");
        }
    }
}

class StubDetection : public ::testing::TestWithParam<bool> {};

// The stub fills 70000 bytes with 0x90 and carries a native local signature at 500 and a ZIP one
// at 68000. Loading must still place the archive at 70000, so every local header offset is the
// unshifted one plus 70000. The test runs for both flavours.
TEST_P(StubDetection, StubPrependedByConcatenationShiftsEveryOffset) {
    bool native = GetParam();
    std::vector<uint8_t> archive = BuildArchive(ThreeItems(), native);
    // A stub longer than one search window, with a false local signature in it.
    std::vector<uint8_t> bytes(70000 + archive.size(), 0x90);
    StoreLE32(&bytes[500], kNativeLocalSignature);
    StoreLE32(&bytes[68000], kZipLocalSignature);
    std::memcpy(bytes.data() + 70000, archive.data(), archive.size());

    // The same archive without a stub supplies the reference offsets.
    TOpened plain(archive);
    TOpened shifted(bytes);
    TDZVDirManager& m = shifted.Load();
    plain.Load();
    EXPECT_EQ(m.StubOffset(), 70000);
    EXPECT_EQ(m.IsNativeArchive(), native);
    ASSERT_EQ(m.Directory().Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        uint64_t offset = m.Directory().ItemPtr(i).LocalHeaderOffset64();
        EXPECT_EQ(offset, plain.manager->Directory().ItemPtr(i).LocalHeaderOffset64() + 70000) << i;
        // Each shifted offset must land on a real local signature of the archive's own flavour,
        // not on one of the decoys in the stub.
        EXPECT_EQ(Signature32At(bytes, offset), native ? kNativeLocalSignature : kZipLocalSignature);
    }
}

INSTANTIATE_TEST_SUITE_P(BothFlavours, StubDetection, ::testing::Bool());

// Here the archive is written after its stub through the same stream, so its recorded offsets are
// already absolute. No shift is detected, and the first local header lies at 1234, right after the
// stub.
TEST(DirManager, ArchiveWrittenAfterItsStubNeedsNoShift) {
    TMemoryStream stream;
    std::vector<uint8_t> stub(1234, 0x4D);
    stream.WriteBuffer(stub.data(), stub.size());
    WriteArchive(stream, ThreeItems());
    TOpened opened(stream.Data());
    TDZVDirManager& m = opened.Load();
    EXPECT_EQ(m.StubOffset(), 0);
    EXPECT_EQ(m.Directory().ItemPtr(0).LocalHeaderOffset, 1234u);
}

// The extra area holds only 10 bytes, but the field claims 300 bytes of data. The loader keeps the
// 6 bytes that remain, so the comment "rem" that follows is still read from its own place.
TEST(DirManager, ExtraFieldWithOversizedDataSizeIsCutToTheBytesLeft) {
    TMemoryStream stream;
    const TDirItem item = AppendLocalItem(stream, {"x.txt", "data"}, true);
    // A 4-byte field header and 6 data bytes, though the field claims 300.
    std::vector<uint8_t> extra;
    TLEWriter x(extra);
    x.U16(kExtendedTimeExtraID);
    x.U16(300);
    x.Bytes("123456", 6);
    AppendOneEntryDirectory(stream, item, extra, "rem");

    TOpened opened(stream.Data());
    TDZVDirManager& m = opened.Load();
    const TDirItem& loaded = m.Directory().ItemPtr(0);
    ASSERT_EQ(loaded.ExtraFields.size(), 1u);
    EXPECT_EQ(loaded.ExtraFields[0].HeaderID, kExtendedTimeExtraID);
    EXPECT_EQ(loaded.ExtraFields[0].DataSize, 6);
    EXPECT_EQ(loaded.ExtraFields[0].Data, (std::vector<uint8_t>{'1', '2', '3', '4', '5', '6'}));
    EXPECT_FALSE(loaded.HasZip64);
    EXPECT_EQ(loaded.Comment, "rem");
    EXPECT_EQ(loaded.FileName, "x.txt");
}

// Fields nothing reads later (of other tools, empty ones, repeats) cost no memory: a directory stuffed with them
// stays within about its own size.
TEST(DirManager, ExtraFieldsThatAreNotReadAreNotKept) {
    // 16000 empty four-byte fields take 64000 bytes. With the two data fields (9 and 5 bytes) the
    // total is 64014, which still fits the 16-bit extra length. Empty time fields come first, yet
    // the first time field that has data is the one kept.
    TMemoryStream stream;
    const TDirItem item = AppendLocalItem(stream, {"x.txt", "data"}, true);
    std::vector<uint8_t> extra;
    TLEWriter x(extra);
    for (int k = 0; k < 16000; ++k) {
        // The IDs rotate over the time field, an unrelated ID and the AES ID, so a repeat, a
        // foreign field and an empty one each occur thousands of times.
        x.U16(uint16_t(k % 3 == 0 ? kExtendedTimeExtraID : k % 3 == 1 ? 0xCAFE : kAesExtraID));
        x.U16(0);
    }
    x.U16(kExtendedTimeExtraID);
    x.U16(5);
    x.Bytes("\x01\x02\x03\x04\x05", 5);
    x.U16(kExtendedTimeExtraID);  // a second one with data: only the first is read
    x.U16(1);
    x.Bytes("\x09", 1);
    AppendOneEntryDirectory(stream, item, extra, "");

    TOpened opened(stream.Data());
    const TDirItem& loaded = opened.Load().Directory().ItemPtr(0);
    ASSERT_EQ(loaded.ExtraFields.size(), 1u);
    EXPECT_EQ(loaded.ExtraFields[0].HeaderID, kExtendedTimeExtraID);
    EXPECT_EQ(loaded.ExtraFields[0].Data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

// 70000 items exceed the 65535 a 16-bit count holds, so saving must switch to Zip64 end records.
// Reloading and saving again must give the same bytes.
TEST(DirManager, Zip64EndRecordsFor70000EntriesAreWrittenAndReadBack) {
    const int32_t kItems = 70000;
    TMemoryStream stream;
    TDZVSingleVolumeHost host(&stream);
    TDZVDirManager manager(stream, host, true);
    manager.Directory().SetCount(kItems);
    for (int32_t i = 0; i < kItems; ++i) {
        TDirItem& item = manager.Directory().ItemPtr(i);
        item.VersionMadeBy = item.VersionNeeded = kNativeItemVersion;
        item.Method = kMethodStored;
        item.Crc32 = 0xFFFFFFFF;
        item.ExternalAttributes = kAttrDirectory;
        item.FileName = "dir" + std::to_string(i) + "/";
    }
    manager.SetArchiveComment("many");
    manager.SaveDirectory(TDirectoryPlace::OverOld);
    EXPECT_TRUE(manager.IsZip64());

    std::vector<uint8_t> bytes = stream.Data();
    // The classic end record is 22 bytes and is followed by the 4 bytes of "many".
    size_t endPos = bytes.size() - 22 - 4;
    ASSERT_EQ(Signature32At(bytes, endPos), kNativeEndSignature);
    // The 16-bit entry count at offset 10 saturates to 0xFFFF, which sends readers to the Zip64
    // record for the real count.
    EXPECT_EQ(LoadLE16(&bytes[endPos + 10]), 0xFFFF);
    // The 20-byte Zip64 locator sits directly before the end record. At offset 8 it holds where
    // the Zip64 end record starts.
    ASSERT_EQ(Signature32At(bytes, endPos - 20), kZip64LocatorSignature);
    uint64_t zip64At = LoadLE64(&bytes[endPos - 20 + 8]);
    // The 56-byte Zip64 end record sits directly before the locator.
    EXPECT_EQ(zip64At, endPos - 20 - 56);
    EXPECT_EQ(Signature32At(bytes, zip64At), kZip64EndSignature);
    // The 64-bit total entry count at offset 32 of the Zip64 end record holds the real 70000.
    EXPECT_EQ(LoadLE64(&bytes[zip64At + 32]), uint64_t(kItems));

    TOpened reopened(bytes);
    TDZVDirManager& m = reopened.Load();
    EXPECT_TRUE(m.IsZip64());
    ASSERT_EQ(m.Directory().Count(), kItems);
    EXPECT_EQ(m.Directory().ItemPtr(0).FileName, "dir0/");
    EXPECT_EQ(m.Directory().ItemPtr(kItems - 1).FileName, "dir69999/");
    EXPECT_EQ(m.ArchiveComment(), "many");

    // Saving again replaces the old directory and its Zip64 records in place.
    m.SaveDirectory(TDirectoryPlace::OverOld);
    // Saving over the old directory writes the same directory, the same Zip64 records and the same
    // comment at the same place, so the stream is unchanged.
    EXPECT_EQ(reopened.stream.Data(), bytes);
}

// All three values need more than 32 bits, so the saved central record must carry them in its
// Zip64 extra field. The 32-bit fields hold only the marker.
TEST(DirManager, Zip64ValuesOfAnItemRoundTripThroughTheExtraField) {
    TMemoryStream stream;
    TDZVSingleVolumeHost host(&stream);
    TDZVDirManager manager(stream, host, true);
    TDirItem item;
    item.FileName = "big.bin";
    item.VersionMadeBy = item.VersionNeeded = kNativeItemVersionZip64;
    item.UncompressedSize = item.CompressedSize = kZip64Marker32;
    item.HasZip64 = true;
    item.Zip64UncompressedSize = 0x123456789ULL;
    item.Zip64CompressedSize = 0x100000010ULL;
    item.SetLocalHeaderOffset64(0x2000000000ULL);
    manager.Directory().Add(item);
    manager.SaveDirectory(TDirectoryPlace::OverOld);

    TOpened reopened(stream.Data());
    TDZVDirManager& m = reopened.Load();
    const TDirItem& back = m.Directory().ItemPtr(0);
    EXPECT_TRUE(back.HasZip64);
    // A 4-byte field header plus three 8-byte values gives 28 bytes.
    EXPECT_EQ(back.ExtraFieldLength, 28);
    EXPECT_EQ(back.UncompressedSize64(), 0x123456789ULL);
    EXPECT_EQ(back.CompressedSize64(), 0x100000010ULL);
    EXPECT_EQ(back.LocalHeaderOffset64(), 0x2000000000ULL);
    TDZVArchiveItem listed;
    FillArchiveItem(back, listed);
    EXPECT_EQ(listed.UncompressedSize, 0x123456789ULL);
    // The archive's end records switch to Zip64 only on their own counts and offsets, not because
    // an item has Zip64 values.
    EXPECT_FALSE(m.IsZip64());  // one item, a small file: the end records stay classic
}

// The locator points at offset 10, which lies inside the junk bytes where no Zip64 end record
// starts. Loading raises native error 40, reported as ErrorCode 22.
TEST(DirManager, Zip64LocatorWithoutItsRecordRaises40) {
    TMemoryStream stream;
    std::vector<uint8_t> junk(100, 0x11);
    stream.WriteBuffer(junk.data(), junk.size());
    TZip64Locator locator;
    locator.Signature = kZip64LocatorSignature;
    locator.Zip64EndOffset = 10;
    locator.TotalDisks = 1;
    WriteStreamRecord(stream, locator);
    TEndRecord end;
    end.Signature = kNativeEndSignature;
    WriteStreamRecord(stream, end);
    TOpened opened(stream.Data());
    try {
        opened.Load();
        ADD_FAILURE();
    } catch (const EDZVException& e) {
        EXPECT_EQ(e.NativeError(), 40);
        EXPECT_EQ(e.ErrorCode(), 22);
    }
}

// Each of three single-field damages to a one-item archive must raise EStreamError during loading.
TEST(DirManager, DamagedCountsAndSizesAreRefusedBeforeAnythingIsAllocated) {
    std::vector<uint8_t> bytes = BuildArchive({{"a.txt", "x"}});
    // The archive has no comment, so its end record takes the last 22 bytes.
    size_t end = bytes.size() - 22;
    std::vector<uint8_t> tooMany = bytes;
    // The entries-on-this-disk field sits at offset 10 of the end record.
    StoreLE16(&tooMany[end + 10], 60000);  // 60,000 entries in a directory of one header
    EXPECT_THROW(TOpened(tooMany).Load(), EStreamError);
    std::vector<uint8_t> tooLarge = bytes;
    // The central directory size sits at offset 12 of the end record.
    StoreLE32(&tooLarge[end + 12], 0x7FFFFFF0);  // directory larger than the file
    EXPECT_THROW(TOpened(tooLarge).Load(), EStreamError);
    std::vector<uint8_t> longName = bytes;
    // The one central record (46 fixed bytes plus the 5-byte "a.txt") ends where the end record
    // starts. Its name length field sits at offset 28.
    StoreLE16(&longName[end - 46 - 5 + 28], 0xFFFF);  // name running past the directory
    EXPECT_THROW(TOpened(longName).Load(), EStreamError);
}

// "café.txt" can be written in the OEM code page as a single byte per character, so it is stored
// that way without the UTF-8 flag. "日.txt" has no such form, so it stays UTF-8 with the flag set.
// Comments keep their bytes either way, and loading converts names back to UTF-8.
TEST(DirManager, NamesAreStoredInTheOemCodePageOrUtf8AndCommentsUnchanged) {
    TMemoryStream stream;
    TDZVSingleVolumeHost host(&stream);
    TDZVDirManager manager(stream, host, true);
    TDirItem a;
    a.FileName = "caf\xC3\xA9.txt";
    a.Comment = "caf\xC3\xA9";
    TDirItem b;
    b.FileName = "\xE6\x97\xA5.txt";
    manager.Directory().Add(a);
    manager.Directory().Add(b);
    manager.SaveDirectory(TDirectoryPlace::OverOld);
    const std::vector<uint8_t>& bytes = stream.Data();
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("caf\x82.txt"), std::string::npos);
    EXPECT_NE(text.find("caf\xC3\xA9"), std::string::npos);  // the comment keeps its bytes
    // The stream starts with the first item's local header, whose general-purpose flags sit at
    // offset 8.
    EXPECT_EQ(LoadLE16(&bytes[8]) & kFlagUtf8Name, 0);

    TOpened reopened(bytes);
    TDZVDirManager& m = reopened.Load();
    EXPECT_EQ(m.Directory().ItemPtr(0).FileName, "caf\xC3\xA9.txt");
    EXPECT_EQ(m.Directory().ItemPtr(0).Comment, "caf\xC3\xA9");
    EXPECT_EQ(m.Directory().ItemPtr(1).FileName, "\xE6\x97\xA5.txt");
    EXPECT_NE(m.Directory().ItemPtr(1).Flags & kFlagUtf8Name, 0);

    // Without OEMFileNames the names are in the ANSI code page.
    TDZVDirSettings ansi;
    // Turning off OEM file names stores the same "é" as the ANSI code page byte.
    ansi.OEMFileNames = false;
    TMemoryStream s2;
    TDZVSingleVolumeHost host2(&s2, ansi);
    TDZVDirManager m2(s2, host2, true);
    m2.Directory().Add(a);
    m2.SaveDirectory(TDirectoryPlace::OverOld);
    std::string text2(s2.Data().begin(), s2.Data().end());
    EXPECT_NE(text2.find("caf\xE9.txt"), std::string::npos);
}

// A 901-character name and a 1000-character item comment must survive a save and reload without
// truncation.
TEST(DirManager, LongNamesAndItemCommentsAreKeptWhole) {
    TMemoryStream stream;
    TDZVSingleVolumeHost host(&stream);
    TDZVDirManager manager(stream, host, true);
    TDirItem item;
    item.FileName = std::string(300, 'n') + "/" + std::string(600, 'm');
    item.Comment = std::string(1000, 'k');
    manager.Directory().Add(item);
    // The archive comment is cut to what its 16-bit length can hold, never split inside a character.
    manager.SetArchiveComment(std::string(65534, 'a') + "\xC3\xA9");
    // 65534 'a' plus the 2-byte "é" makes 65536 bytes. Cutting at 65535 would split "é", so both
    // of its bytes are dropped.
    EXPECT_EQ(manager.ArchiveComment().size(), 65534u);
    manager.SaveDirectory(TDirectoryPlace::OverOld);
    TOpened reopened(stream.Data());
    const TDirItem& back = reopened.Load().Directory().ItemPtr(0);
    EXPECT_EQ(back.FileName, item.FileName);
    EXPECT_EQ(back.Comment, item.Comment);
    EXPECT_EQ(reopened.manager->ArchiveComment().size(), 65534u);
}

// Loading, changing the comment and saving over the old directory replaces the directory and end
// record where they were. The file shrinks by 11 - 3 = 8 bytes, the difference between "old
// comment" and "new".
TEST(DirManager, NewCommentRewritesTheDirectoryInPlace) {
    std::vector<uint8_t> bytes = BuildArchive(ThreeItems(), true, "old comment");
    TOpened opened(bytes);
    TDZVDirManager& m = opened.Load();
    m.SetArchiveComment("new");
    m.SaveDirectory(TDirectoryPlace::OverOld);
    EXPECT_EQ(opened.stream.Size(), int64_t(bytes.size()) - 11 + 3);
    TOpened reopened(opened.stream.Data());
    TDZVDirManager& r = reopened.Load();
    EXPECT_EQ(r.ArchiveComment(), "new");
    ASSERT_EQ(r.Directory().Count(), 3);
    EXPECT_EQ(r.Directory().ItemPtr(2).FileName, "d/b.txt");
    // A ZIP archive keeps its flavour when its directory is written back.
    TOpened zip(BuildArchive(ThreeItems(), false));
    zip.Load().SaveDirectory(TDirectoryPlace::OverOld);
    // With no comment, the last 22 bytes are the end record, which must keep the ZIP signature.
    EXPECT_EQ(Signature32At(zip.stream.Data(), zip.stream.Data().size() - 22), kZipEndSignature);
    TOpened zipAgain(zip.stream.Data());
    EXPECT_FALSE(zipAgain.Load().IsNativeArchive());
    EXPECT_EQ(zipAgain.manager->Directory().ItemPtr(0).Signature, kZipCentralSignature);
}

// Scanning must find a signature that spans bytes 65533 to 65536, across the first window's end. A
// signature with only 20 bytes left behind it is not reported, because a local header needs 30
// bytes. The stream position set beforehand must be restored.
TEST(DirManager, FindLocalHeaderSeesSignaturesAcrossWindowsAndNeeds30BytesBehind) {
    TMemoryStream stream;
    stream.Data().assign(200000, 0);
    StoreLE32(&stream.Data()[65533], kNativeLocalSignature);  // straddles the first window's end
    StoreLE32(&stream.Data()[199980], kNativeLocalSignature);  // only 20 bytes behind it
    stream.SetPosition(42);
    TDZVSingleVolumeHost host(&stream);
    TDZVDirManager m(stream, host, false);
    EXPECT_EQ(m.FindLocalHeader(0), 65533);
    // From 65534 on, the only signature left is the one near the end, so nothing is found and -1
    // comes back.
    EXPECT_EQ(m.FindLocalHeader(65534), -1);
    EXPECT_EQ(stream.Position(), 42);
}

TEST(DirManager, EndRecordPresenceHonoursTheHostsAcceptFlag) {
    TDZVDirSettings strict;
    strict.AcceptMissingEndRecord = false;
    // Three junk bytes contain no end record. The strict host reports that, while the default
    // settings accept the missing record.
    EXPECT_FALSE(TOpened({1, 2, 3}, strict).manager->IsEndRecordPresent());
    EXPECT_TRUE(TOpened({1, 2, 3}).manager->IsEndRecordPresent());
    // A real end record is found whatever the flag says. Finding it also reads the archive
    // comment, without LoadDirectory being called.
    TOpened zip(BuildArchive(ThreeItems(), false, "z"), strict);
    EXPECT_TRUE(zip.manager->IsEndRecordPresent());
    EXPECT_EQ(zip.manager->ArchiveComment(), "z");
}

// TakeSnapshot clears IsNew and numbers each item by its position. An item keeps its number when
// deletion moves it, an added item gets -1, and RestoreSnapshot brings back the three original
// items in their original order.
TEST(DirManager, SnapshotRecordsIdentityAndRestores) {
    TOpened opened(BuildArchive(ThreeItems()));
    TDZVDirManager& m = opened.Load();
    m.Directory().ItemPtr(1).IsNew = true;
    m.TakeSnapshot();
    EXPECT_FALSE(m.Directory().ItemPtr(1).IsNew);
    EXPECT_EQ(m.Directory().ItemPtr(2).SnapshotIndex, 2);
    m.Directory().Delete(0);
    EXPECT_EQ(m.Directory().ItemPtr(0).SnapshotIndex, 1);  // identity survives the move
    TDirItem added;
    added.FileName = "new.txt";
    m.Directory().Add(added);
    EXPECT_EQ(m.Directory().ItemPtr(2).SnapshotIndex, -1);
    m.RestoreSnapshot();
    ASSERT_EQ(m.Directory().Count(), 3);
    EXPECT_EQ(m.Directory().ItemPtr(0).FileName, "a.txt");
}

// A native item marked encrypted with the native version is saved with its name enciphered, so the
// plain name appears nowhere in the stream. Loading restores it, and an unencrypted neighbour
// stays readable.
TEST(DirManager, EncryptedItemNamesAreEncipheredOnlyWhereTheRuleSaysSo) {
    TMemoryStream stream;
    TDZVSingleVolumeHost host(&stream);
    TDZVDirManager manager(stream, host, true);
    TDirItem secret;
    secret.FileName = "secret-plans.txt";
    secret.VersionNeeded = kNativeItemVersion;
    secret.Flags = kFlagEncrypted;
    TDirItem open;
    open.FileName = "open-letter.txt";
    manager.Directory().Add(secret);
    manager.Directory().Add(open);
    manager.SaveDirectory(TDirectoryPlace::OverOld);
    std::string text(stream.Data().begin(), stream.Data().end());
    EXPECT_EQ(text.find("secret-plans"), std::string::npos);
    EXPECT_NE(text.find("open-letter.txt"), std::string::npos);
    TOpened reopened(stream.Data());
    TDZVDirManager& m = reopened.Load();
    EXPECT_EQ(m.Directory().ItemPtr(0).FileName, "secret-plans.txt");
    EXPECT_EQ(m.Directory().ItemPtr(1).FileName, "open-letter.txt");

    // In a ZIP archive an encrypted item of another tool (version 20) keeps a plain name.
    std::vector<uint8_t> zip = BuildArchive({{"zipped-secret.txt", "x"}}, false);
    // Backing off the end record, the 17-byte name and the 46-byte fixed central header reaches
    // the central record. The general-purpose flags sit at offset 8 of it.
    StoreLE16(&zip[zip.size() - 22 - 17 - 46 + 8], kFlagEncrypted);
    TOpened zipOpened(zip);
    zipOpened.Load().SaveDirectory(TDirectoryPlace::OverOld);
    std::string zipText(zipOpened.stream.Data().begin(), zipOpened.stream.Data().end());
    // Different first and last positions mean the plain name occurs twice: once in the local
    // header and once in the central record.
    EXPECT_NE(zipText.rfind("zipped-secret.txt"), zipText.find("zipped-secret.txt"));  // local and central
}

// Four ZIP entries differ in their flags or extra field. On loading, an entry keeps a copy of its
// raw record only when writing it from the parsed fields would produce different bytes. Saving
// must then reproduce the stream exactly.
TEST(DirManager, AZipEntryKeepsACopyOfItsRecordOnlyWhereTheWriterWouldNotMakeItsBytes) {
    // Each entry: the record's variation and whether the writer would make other bytes of it.
    struct TCase {
        std::string name;
        uint16_t flags;
        std::vector<uint8_t> extra;
        bool copyKept;
    };
    const std::string unicodeName = "unicode.txt";
    // Layout built here: the field ID, a 2-byte size filled in below, a version byte of 1, the
    // CRC-32 of the name, then the name.
    std::vector<uint8_t> unicodePath{kUnicodePathExtraID & 0xFF, kUnicodePathExtraID >> 8, 0, 0, 1};
    const uint32_t nameCrc = Crc(unicodeName);
    for (int k = 0; k < 4; ++k) unicodePath.push_back(uint8_t(nameCrc >> (8 * k)));
    unicodePath.insert(unicodePath.end(), unicodeName.begin(), unicodeName.end());
    // The size counts everything after the 4-byte header. It is under 256 here, so the high byte
    // stays 0.
    unicodePath[2] = uint8_t(unicodePath.size() - 4);
    const std::vector<TCase> cases = {
        {"plain.txt", 0, {}, false},
        {"timed.txt", 0, {kExtendedTimeExtraID & 0xFF, kExtendedTimeExtraID >> 8, 5, 0, 1, 0x10, 0x20, 0x30, 0x40}, false},
        {"flagged.txt", kFlagUtf8Name, {}, true},  // an ASCII name: the writer clears bit 11
        {unicodeName, 0, unicodePath, true},       // the writer leaves a Unicode Path field out
    };
    TMemoryStream stream;
    std::vector<TDirItem> entries;
    for (const TCase& c : cases) entries.push_back(AppendLocalItem(stream, {c.name, "data " + c.name}, false));
    const int64_t dirStart = stream.Size();
    std::vector<uint8_t> dir;
    TLEWriter w(dir);
    for (size_t i = 0; i < cases.size(); ++i) {
        TDirItem& e = entries[i];
        e.Flags = cases[i].flags;
        e.ExtraFieldLength = uint16_t(cases[i].extra.size());
        static_cast<const TCentralHeader&>(e).Write(w);
        w.Bytes(e.FileName.data(), e.FileName.size());
        w.Bytes(cases[i].extra.data(), cases[i].extra.size());
    }
    stream.WriteBuffer(dir.data(), dir.size());
    TEndRecord end;
    end.Signature = kZipEndSignature;
    end.EntriesOnDisk = end.TotalEntries = uint16_t(entries.size());
    end.CentralDirSize = uint32_t(dir.size());
    end.CentralDirOffset = uint32_t(dirStart);
    WriteStreamRecord(stream, end);

    TOpened opened(stream.Data());
    TDZVDirManager& m = opened.Load();
    ASSERT_EQ(m.Directory().Count(), int32_t(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        // The const overload is used so that reading the item cannot create anything on it.
        const TDirItem& item = std::as_const(m).Directory().ItemPtr(int32_t(i));
        EXPECT_EQ(item.FileName, cases[i].name);
        EXPECT_EQ(item.StoredRecord != nullptr, cases[i].copyKept) << cases[i].name;
        EXPECT_FALSE(item.HasWork()) << cases[i].name;  // loading makes no working fields
    }
    // Written back, every record has the bytes it was read with.
    m.SaveDirectory(TDirectoryPlace::OverOld);
    // The kept copies let the records that the writer would change come back with their original
    // bytes.
    EXPECT_EQ(opened.stream.Data(), stream.Data());
}
