// Hostile archives, one named fixture each: every one opens to a clear error, or lists and decodes what is
// sound and fails the rest clearly, in bounded time and memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "coding/ppm/PpmCodec.h"
#include "engine/DidoZovuvora.h"
#include "format/DirManager.h"
#include "hostile/ArchiveBuilder.h"
#include "hostile/HostileProbe.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

constexpr size_t kSmallAllocation = 4u << 20;  // a block and its codec buffer, with room to spare

std::string Text(size_t n, char seed = 'a') {
    std::string s;
    for (size_t i = 0; s.size() < n; ++i) s += std::string("line ") + char(seed + i % 7) + std::to_string(i) + "\n";
    s.resize(n);
    return s;
}

class HostileArchive : public ::testing::Test {
protected:
    TProbed Probe(const std::string& bytes, const std::string& password = "") {
        Keep(bytes);
        TProbed p = ProbeBytes(m_dir, bytes, password);
        EXPECT_LT(p.Seconds, 10.0);
        return p;
    }
    static void ExpectOpenFails(const TProbed& p) {
        EXPECT_FALSE(p.Result.Opened);
        EXPECT_FALSE(p.Result.OpenError.empty());
    }
    static void ExpectItemFails(const TProbed& p, size_t index) {
        ASSERT_TRUE(p.Result.Opened) << p.Result.OpenError;
        ASSERT_GT(p.Result.Items.size(), index);
        EXPECT_FALSE(p.Result.Items[index].Decoded);
        EXPECT_FALSE(p.Result.Items[index].Error.empty());
    }
    // The path of the archive file of the last probe, for the fixtures that go on to commit.
    std::string Archive() const { return m_dir / "probe.kvx"; }

    TTestDir m_dir;

private:
    // With SORVEL_KEEP_HOSTILE=DIR every probed archive is also written there, named after its test, to
    // refresh the kept inputs of tests/data/hostile (FuzzRegressionTest).
    void Keep(const std::string& bytes) {
        const char* dir = std::getenv("SORVEL_KEEP_HOSTILE");
        if (!dir || !*dir) return;
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string suffix = m_kept ? "-" + std::to_string(m_kept + 1) : "";
        ++m_kept;
        std::ofstream(std::filesystem::path(dir) / (name + suffix + ".kvx"), std::ios::binary) << bytes;
    }
    int m_kept = 0;
};

}  // namespace

TEST_F(HostileArchive, HugeDeclaredEntryCount) {
    TArchiveBuilder b;
    b.AddNative("a.txt", Text(100));
    b.EditEnd = [](TEndRecord& e) { e.TotalEntries = e.EntriesOnDisk = 0xFFFE; };
    TProbed p = Probe(b.Build());
    ExpectOpenFails(p);
    EXPECT_LT(p.LargestAllocation, kSmallAllocation);
}

TEST_F(HostileArchive, HugeZip64EntryCountAndDirectorySize) {
    for (int variant = 0; variant < 3; ++variant) {
        TArchiveBuilder b;
        b.AddNative("a.txt", Text(100));
        b.Zip64Records = true;
        b.EditZip64 = [variant](TZip64EndRecord& r, TZip64Locator&) {
            if (variant == 0) r.TotalEntries = r.EntriesOnDisk = uint64_t(1) << 60;
            if (variant == 1) r.CentralDirSize = ~uint64_t(0);
            if (variant == 2) r.TotalEntries = 0x7FFFFFFF;
        };
        TProbed p = Probe(b.Build());
        ExpectOpenFails(p);
        EXPECT_LT(p.LargestAllocation, kSmallAllocation) << variant;
    }
}

TEST_F(HostileArchive, HugeDeclaredSizes) {
    TArchiveBuilder b;
    TBuiltItem& item = b.AddNative("a.txt", Text(5000));
    item.Central.UncompressedSize = item.Local.UncompressedSize = 0xFFFFFFFE;
    item.Central.CompressedSize = item.Local.CompressedSize = 0xFFFFFFFE;
    TProbed p = Probe(b.Build());
    ExpectItemFails(p, 0);
    EXPECT_LT(p.LargestAllocation, kSmallAllocation);
}

TEST_F(HostileArchive, HugeZip64SizesInTheExtraField) {
    TArchiveBuilder b;
    TBuiltItem& item = b.AddNative("a.txt", Text(5000));
    item.Central.UncompressedSize = item.Central.CompressedSize = kZip64Marker32;
    std::vector<uint8_t> extra;
    TLEWriter w(extra);
    w.U16(kZip64ExtraID);
    w.U16(16);
    w.U64(uint64_t(1) << 62);
    w.U64(uint64_t(1) << 61);
    item.CentralExtra.assign(extra.begin(), extra.end());
    TProbed p = Probe(b.Build());
    ExpectItemFails(p, 0);
    EXPECT_LT(p.LargestAllocation, kSmallAllocation);
}

TEST_F(HostileArchive, Zip64LocatorPointingOutsideTheFile) {
    const std::string content = Text(300);
    for (uint64_t offset : {uint64_t(1) << 40, ~uint64_t(0) - 10}) {
        // With the Zip64 end record right in front of the locator (where a stub put in front later leaves
        // it) the archive is still found.
        TArchiveBuilder b;
        b.AddNative("a.txt", content);
        b.Zip64Records = true;
        b.EditZip64 = [offset](TZip64EndRecord&, TZip64Locator& l) { l.Zip64EndOffset = offset; };
        TProbed p = Probe(b.Build());
        ASSERT_TRUE(p.Result.Opened) << p.Result.OpenError;
        EXPECT_TRUE(p.Result.Items[0].Decoded && p.Result.Items[0].Content == content);

        // Without it: "Cannot find Zip64 directory end record".
        TArchiveBuilder bad;
        bad.AddNative("a.txt", content);
        bad.Zip64Records = true;
        bad.EditZip64 = [offset](TZip64EndRecord& r, TZip64Locator& l) {
            l.Zip64EndOffset = offset;
            r.Signature = 0;
        };
        p = Probe(bad.Build());
        ExpectOpenFails(p);
        EXPECT_NE(p.Result.OpenError.find("Zip64"), std::string::npos) << p.Result.OpenError;
    }
}

TEST_F(HostileArchive, NameLengthOf65535) {
    const std::string name(65535, 'n');
    const std::string content = Text(1000);
    TArchiveBuilder b;
    b.AddNative(name, content);
    TProbed p = Probe(b.Build());
    ASSERT_TRUE(p.Result.Opened) << p.Result.OpenError;
    EXPECT_EQ(p.Result.Listed, 1);
    EXPECT_EQ(p.Result.Items[0].Name, name);
    EXPECT_TRUE(p.Result.Items[0].Decoded && p.Result.Items[0].Content == content);

    // The same length declared in front of a directory that holds far fewer bytes.
    TArchiveBuilder cut;
    TBuiltItem& item = cut.AddNative("short", content);
    item.AutoLengths = false;
    item.Local.FileNameLength = 5;
    item.Central.FileNameLength = 65535;
    ExpectOpenFails(Probe(cut.Build()));
}

TEST_F(HostileArchive, FrameLengthsPastTheEnd) {
    const std::string content = Text(20000);
    for (uint32_t length : {0xFFFFFFF0u, 0x7FFFFFFFu, 0u, 100000u}) {
        TArchiveBuilder b;
        TBuiltItem& item = b.AddNative("a.txt", content);
        StoreLE32(reinterpret_cast<uint8_t*>(item.Data.data()) + kItemDataHeaderSize, length);
        TProbed p = Probe(b.Build());
        ExpectItemFails(p, 0);
        EXPECT_LT(p.LargestAllocation, kSmallAllocation) << length;
    }
}

TEST_F(HostileArchive, PpmHeaderAskingForOrder16WithATinyStream) {
    const std::string content = Text(300000);
    TArchiveBuilder b;
    TBuiltItem& item = b.AddNative("a.txt", content, caPPM, 3);
    TLEReader r(reinterpret_cast<const uint8_t*>(item.Data.data()), kItemDataHeaderSize);
    TItemDataHeader header = TItemDataHeader::Read(r);
    std::string block(7, '\0');
    StoreLE32(reinterpret_cast<uint8_t*>(block.data()), PpmHeaderWord(16, 256));
    block[4] = '\x55';
    block[5] = '\xAA';
    block[6] = '\x01';
    header.BlockCount = 1;
    ReplaceData(item, NativeItemData(header, {block}), uint32_t(content.size()), Crc(content));
    TProbed p = Probe(b.Build());
    ExpectItemFails(p, 0);
    EXPECT_LT(p.Seconds, 5.0);
}

TEST_F(HostileArchive, DecompressionBombs) {
    // Blocks that decode to far more than their expected size: 4 MiB of zeros against 1000 bytes declared.
    const std::string zeros(4u << 20, '\0');
    const std::string declared(1000, '\0');
    for (uint8_t algorithm : {uint8_t(caZLIB), uint8_t(caBZIP)}) {
        std::vector<uint8_t> packed;
        ASSERT_TRUE(CompressBuffer(algorithm, 9, zeros.data(), int32_t(zeros.size()), packed));
        TItemDataHeader header;
        header.BlockSize = 0x180000;
        header.PlainSize = uint32_t(declared.size());
        header.DataCrc = Crc(declared);
        header.BlockCount = 1;
        header.Algorithm = algorithm;
        header.Mode = 9;
        TArchiveBuilder b;
        TBuiltItem& item = b.AddNative("bomb", declared, algorithm, 9);
        ReplaceData(item, NativeItemData(header, {std::string(packed.begin(), packed.end())}),
                    uint32_t(declared.size()), Crc(declared));
        TProbed p = Probe(b.Build());
        ExpectItemFails(p, 0);
        EXPECT_LT(p.LargestAllocation, kSmallAllocation) << int(algorithm);
    }
    // A deflated ZIP item with the same lie.
    TArchiveBuilder zip(true);
    TBuiltItem& item = zip.AddZip("bomb", zeros, true);
    item.Local.UncompressedSize = item.Central.UncompressedSize = uint32_t(declared.size());
    item.Local.Crc32 = item.Central.Crc32 = Crc(declared);
    TProbed p = Probe(zip.Build());
    ExpectItemFails(p, 0);
    EXPECT_LT(p.LargestAllocation, 16u << 20);
}

TEST_F(HostileArchive, DuplicateNames) {
    const std::string first = Text(3000, 'a'), second = Text(4000, 'k');
    TArchiveBuilder b;
    b.AddNative("same.txt", first);
    b.AddNative("SAME.txt", second);
    TProbed p = Probe(b.Build());
    ASSERT_TRUE(p.Result.Opened);
    EXPECT_EQ(p.Result.Listed, 2);
    EXPECT_EQ(p.Result.DuplicateNames, 1);
    EXPECT_TRUE(p.Result.Items[0].Decoded && p.Result.Items[0].Content == first);
    EXPECT_TRUE(p.Result.Items[1].Decoded && p.Result.Items[1].Content == second);

    // A commit tells them apart by identity: dropping the first keeps the second's own bytes.
    TDidoZovuvora e;
    e.SetFileName(Archive());
    e.OpenArchive();
    e.BeginUpdate();
    e.DirManager()->Directory().Delete(0);
    e.EndUpdate();
    e.AddFromString("new.txt", "new");
    e.CloseArchive();
    p = ProbeFile(Archive());
    ASSERT_EQ(p.Result.Items.size(), 2u);
    EXPECT_EQ(p.Result.Items[0].Name, "SAME.txt");
    EXPECT_TRUE(p.Result.Items[0].Decoded && p.Result.Items[0].Content == second);
    EXPECT_TRUE(p.Result.Items[1].Decoded && p.Result.Items[1].Content == "new");
}

TEST_F(HostileArchive, OverlappingItems) {
    // Two directory entries share one local header and its data; a third points into the first's data.
    const std::string content = Text(6000);
    TArchiveBuilder b;
    TBuiltItem& a = b.AddNative("a.txt", content);
    TBuiltItem& twin = b.AddNative("twin.txt", Text(10, 'z'));
    twin.Central = a.Central;
    twin.AutoOffset = false;
    twin.Central.LocalHeaderOffset = 0;
    TBuiltItem& inside = b.AddNative("inside.txt", Text(10, 'q'));
    inside.Central = a.Central;
    inside.AutoOffset = false;
    inside.Central.LocalHeaderOffset = 40;
    // Refused when the directory is loaded, naming two of the items: no reader, tester or rewriter ever
    // works once per claim on the same bytes.
    TProbed p = Probe(b.Build());
    ExpectOpenFails(p);
    EXPECT_NE(p.Result.OpenError.find("share their data"), std::string::npos) << p.Result.OpenError;
    EXPECT_NE(p.Result.OpenError.find("\"a.txt\""), std::string::npos) << p.Result.OpenError;
}

TEST_F(HostileArchive, OffsetsOutsideTheFile) {
    TArchiveBuilder b;
    b.AddNative("a.txt", Text(100));
    TBuiltItem& far = b.AddNative("far.txt", Text(100));
    far.AutoOffset = false;
    far.Central.LocalHeaderOffset = 0x7FFFFFF0;
    const std::string bytes = b.Build();
    TProbed p = Probe(bytes);
    ExpectItemFails(p, 1);
    EXPECT_TRUE(p.Result.Items[0].Decoded);

    // A commit that would have to move it refuses before touching the file.
    TDidoZovuvora e;
    e.SetFileName(Archive());
    e.OpenArchive();
    e.SetFileMasks({"a.txt"});
    EXPECT_THROW(e.DeleteFiles(), EDZVException);
    e.CloseArchive();
    std::ifstream in(Archive(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

TEST_F(HostileArchive, BlockCountBeyondTheData) {
    TArchiveBuilder b;
    TBuiltItem& item = b.AddNative("a.txt", Text(100));
    StoreLE32(reinterpret_cast<uint8_t*>(item.Data.data()) + 16, 0xFFFFFFFF);
    TProbed p = Probe(b.Build());
    ExpectItemFails(p, 0);
    EXPECT_LT(p.Seconds, 2.0);
}

TEST_F(HostileArchive, ControlCharactersAndZerosInNames) {
    TArchiveBuilder b;
    b.AddNative(std::string("a\x01" "b\x1b[2Jc\x7f", 9), "x");
    b.AddNative(std::string("x\0evil", 6), "y");
    b.AddNative("d\xc2\x85" "e", "z");  // U+0085, a C1 control
    TProbed p = Probe(b.Build());
    ASSERT_TRUE(p.Result.Opened);
    EXPECT_EQ(p.Result.Items[0].Name, "a_b_[2Jc_");
    EXPECT_EQ(p.Result.Items[1].Name, "x");
    EXPECT_EQ(p.Result.Items[2].Name, "d_e");
    for (const auto& item : p.Result.Items) EXPECT_TRUE(item.Decoded);
}

TEST_F(HostileArchive, DirectoryLargerThanTheFileInFrontOfIt) {
    TArchiveBuilder b;
    b.AddNative("a.txt", Text(100));
    b.EditEnd = [](TEndRecord& e) { e.CentralDirSize = 0xFFFFFF00; };
    // The directory cannot be where the end record says; the file is then read as it would be without
    // one (from its local headers), which finds the item.
    TProbed p = Probe(b.Build());
    if (p.Result.Opened) {
        for (const auto& item : p.Result.Items) EXPECT_TRUE(!item.Decoded || item.Content == Text(100));
    }
    EXPECT_LT(p.LargestAllocation, kSmallAllocation);
}

TEST_F(HostileArchive, AFileOfNothingButLocalSignatures) {
    // Without an end record the directory is rebuilt from local headers: every one found stands for at
    // least its own 30 bytes, so the directory cannot outgrow the file by more than a constant factor.
    std::string bytes;
    uint8_t sig[4];
    StoreLE32(sig, kNativeLocalSignature);
    while (bytes.size() < (1u << 20)) bytes.append(reinterpret_cast<char*>(sig), 4);
    TProbed p = Probe(bytes);
    ASSERT_TRUE(p.Result.Opened);
    EXPECT_LE(p.Result.Items.size(), bytes.size() / 30);
    EXPECT_LT(p.LargestAllocation, 16 * bytes.size());
}

TEST_F(HostileArchive, RebuildingStopsAtItsLimitWithAClearError) {
    // Bare local headers of empty items, one more than a rebuild takes: a small file that would otherwise
    // cost hundreds of bytes of memory for each 30 of its own.
    uint8_t header[kLocalHeaderSize] = {};
    StoreLE32(header, kNativeLocalSignature);
    std::string bytes;
    const size_t count = size_t(TDZVDirManager::kMaxRebuiltItems) + 1;
    bytes.reserve(count * sizeof header);
    for (size_t i = 0; i < count; ++i) bytes.append(reinterpret_cast<const char*>(header), sizeof header);
    const std::string name = m_dir / "bare.kvx";
    std::ofstream(name, std::ios::binary) << bytes;
    TDidoZovuvora e;
    e.SetFileName(name);
    try {
        e.OpenArchive(fm::OpenRead | fm::ShareDenyNone);
        ADD_FAILURE() << "opened";
    } catch (const EDZVException& x) {
        EXPECT_EQ(x.NativeError(), 58);
        EXPECT_NE(std::string(x.what()).find("rebuilding stops at " +
                                             std::to_string(TDZVDirManager::kMaxRebuiltItems)),
                  std::string::npos)
            << x.what();
    }
    // Exactly the limit is still rebuilt.
    ::truncate(name.c_str(), off_t(bytes.size() - sizeof header));
    e.OpenArchive(fm::OpenRead | fm::ShareDenyNone);
    EXPECT_EQ(e.DirManager()->Directory().Count(), TDZVDirManager::kMaxRebuiltItems);
}
