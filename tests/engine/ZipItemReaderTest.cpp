/*
 * Checks that the volume engine reads archives written by the system's zip tool. The archives
 * cover stored, deflated, traditionally encrypted, data-descriptor, multi-megabyte, highly
 * expanding, damaged and engine-extended cases. Each test writes files into a temporary directory,
 * runs zip through the shell there, opens the result with a fresh TVolumeEngine and compares the
 * bytes it gives back with the originals. Password and progress behaviour is observed through the
 * OnPassword and OnFileProgress callbacks. PasswordOpensHere is called directly after
 * SeekToItemData to probe which header field the check byte is compared with. The last test also
 * runs unzip on an archive the engine extended, to see that the old items still test as good.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/EngineFixture.h"
#include "engine/VolumeEngine.h"
#include "platform/ByteOrder.h"
#include "platform/Files.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// Runs the system's zip in dir (the command line after "zip -q").
void Zip(const TTestDir& dir, const std::string& args) {
    // The directory is single-quoted for the shell, and && runs zip only when the cd succeeded; an
    // ASSERT failure in this void helper leaves only the helper, so the calling test goes on and
    // fails at its later checks.
    std::string command = "cd '" + dir.Path() + "' && zip -q " + args;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void WriteFile(const TTestDir& dir, const std::string& name, const std::string& data) {
    // A temporary binary ofstream writes the bytes verbatim and replaces any existing file; it
    // does not create directories, so callers make them first.
    std::ofstream(dir / name, std::ios::binary).write(data.data(), std::streamsize(data.size()));
}

// A sink that keeps only the size and the CRC of what is written to it.
class TCrcSink final : public TStream {
public:
    // Reading gives nothing: the sink only takes bytes written to it.
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void* buffer, size_t n) override {
        // The CRC is carried across calls, so chunks of any size give the same result as one write
        // of the whole item.
        m_crc = CalcCRC32(m_crc, buffer, int64_t(n));
        m_size += int64_t(n);
        return n;
    }
    // The arguments are ignored and the current size is returned, so the sink behaves as an
    // append-only stream whose position is always its size.
    int64_t Seek(int64_t, TSeekOrigin) override { return m_size; }
    int64_t Size() override { return m_size; }
    void SetSize(int64_t) override {}
    // Final inversion of the standard CRC-32, matching the all-ones start value below.
    uint32_t Crc() const { return ~m_crc; }

private:
    uint32_t m_crc = 0xFFFFFFFF;
    int64_t m_size = 0;
};

// Passwords that the traditional header of item Index refuses (one in 256 wrong ones passes the check
// byte, so each candidate is tried first).
std::vector<std::string> RefusedPasswords(TVolumeEngine& engine, int index, size_t count) {
    std::vector<std::string> refused;
    for (int i = 0; refused.size() < count; ++i) {
        std::string candidate = "wrong" + std::to_string(i);
        TDZVVolumeNumberInfo v;
        EXPECT_TRUE(engine.SeekToItemData(index, v));
        if (!engine.PasswordOpensHere(engine.DirManager()->Directory().ItemPtr(index), candidate, v))
            refused.push_back(candidate);
    }
    return refused;
}

// Four items: an empty file, a short line, 300000 bytes of text and 200000 random bytes in a
// subdirectory, so that the zero-length, small, compressible and slash-in-name cases are all
// present.
struct TFiles {
    std::vector<std::pair<std::string, std::string>> Items = {
        {"empty.txt", ""},
        {"small.txt", "hello, traditional world\n"},
        {"text.txt", TextBytes(300000, 21)},
        {"sub/random.bin", RandomBytes(200000, 22)},
    };
    explicit TFiles(const TTestDir& dir) {
        // WriteFile makes no directories, so "sub" must exist before sub/random.bin is written.
        std::filesystem::create_directories(dir / "sub");
        for (auto& [name, data] : Items) WriteFile(dir, name, data);
    }
    // Each name is preceded by a space so the result can be appended straight to a command such as
    // "-0 stored.zip", giving " empty.txt small.txt text.txt sub/random.bin".
    std::string Names() const {
        std::string s;
        for (auto& item : Items) s += " " + item.first;
        return s;
    }
};

// The password is set before OpenArchive, and each item is looked up by name; the ASSERTs stop
// this helper at the first missing or unreadable item.
void ExpectAllExtract(const std::string& archive, const TFiles& files, const std::string& password = "") {
    TVolumeEngine engine;
    engine.SetFileName(archive);
    engine.SetPassword(password);
    engine.OpenArchive();
    // An archive made by zip carries the zip signatures, not the engine's own, so it must not be
    // taken as native.
    EXPECT_FALSE(engine.DirManager()->IsNativeArchive());
    for (auto& [name, data] : files.Items) {
        int index = engine.IndexOf(name);
        ASSERT_GE(index, 0) << name;
        std::optional<std::string> got = engine.Extract(index);  // through ExtractItemData
        ASSERT_TRUE(got.has_value()) << archive << ": " << name;
        EXPECT_TRUE(*got == data) << archive << ": " << name;
    }
}

}  // namespace

TEST(ZipItemReading, StoredAndDeflatedItemsOfZipExtractByteExactly) {
    TTestDir dir;
    TFiles files(dir);
    // -0 makes every item stored and -9 deflates at the highest level.
    Zip(dir, "-0 stored.zip" + files.Names());
    Zip(dir, "-9 deflated.zip" + files.Names());
    ExpectAllExtract(dir / "stored.zip", files);
    ExpectAllExtract(dir / "deflated.zip", files);

    TVolumeEngine engine;
    engine.SetFileName(dir / "deflated.zip");
    engine.OpenArchive();
    // Confirms that the deflate path was really used for the compressible text item of the -9
    // archive.
    EXPECT_EQ(engine.DirManager()->Directory().ItemPtr(engine.IndexOf("text.txt")).Method, kZipMethodDeflated);
}

TEST(ZipItemReading, EncryptedItemsWithTheRightPassword) {
    TTestDir dir;
    TFiles files(dir);
    // -P gives traditional encryption; the second archive combines it with storing, so both the
    // deflated and the stored paths are decrypted.
    Zip(dir, "-P secret enc.zip" + files.Names());
    Zip(dir, "-0 -P secret enc0.zip" + files.Names());
    ExpectAllExtract(dir / "enc.zip", files, "secret");
    ExpectAllExtract(dir / "enc0.zip", files, "secret");

    // The same through ExtractFiles, with the password given when asked.
    TTestDir out;
    TVolumeEngine engine;
    engine.SetFileName(dir / "enc.zip");
    engine.OpenArchive();
    engine.SetBaseDir(out.Path());
    engine.FileMasks() = {"*"};
    int asked = 0;
    // No password was set on the engine, so extraction has to ask; one answer is expected to serve
    // every item.
    engine.OnPassword = [&](TBaseArchiver&, const std::string&, std::string& password, bool& skip) {
        // A few answers at most: were the right password refused, the item is skipped and the test fails
        // at once instead of asking for ever.
        skip = ++asked > 3;
        password = "secret";
    };
    engine.ExtractFiles();
    // A single question shows that the password given for the first encrypted item is kept for the
    // rest.
    EXPECT_EQ(asked, 1);
    for (auto& [name, data] : files.Items) EXPECT_TRUE(ReadAll(out / name) == data) << name;
}

TEST(ZipItemReading, AWrongPasswordAsksAgainFromTheSamePlaceOrSkips) {
    TTestDir dir;
    TFiles files(dir);
    Zip(dir, "-P secret enc.zip" + files.Names());
    TVolumeEngine engine;
    engine.SetFileName(dir / "enc.zip");
    engine.OpenArchive();
    int index = engine.IndexOf("text.txt");
    // Two passwords this item's header refuses, found up front so the test does not depend on a
    // one-in-256 false pass.
    std::vector<std::string> wrong = RefusedPasswords(engine, index, 2);

    engine.SetPassword(wrong[0]);
    std::vector<std::string> offered;
    // The callback receives the password that just failed: first wrong[0], to which it answers
    // wrong[1], then wrong[1], to which it answers "secret"; so offered ends as {wrong[0],
    // wrong[1]}, and the accepted answer stays as the engine's password.
    engine.OnPassword = [&](TBaseArchiver&, const std::string& name, std::string& password, bool& skip) {
        EXPECT_EQ(name, "text.txt");
        offered.push_back(password);
        password = offered.size() == 1 ? wrong[1] : "secret";
        skip = offered.size() > 4;  // bounded, as above
    };
    std::optional<std::string> got = engine.ReadItem(index);
    ASSERT_TRUE(got.has_value());
    // Items[2] is text.txt, the item read here.
    EXPECT_TRUE(*got == files.Items[2].second);
    EXPECT_EQ(offered, wrong);
    EXPECT_EQ(engine.Password(), "secret");

    engine.SetPassword(wrong[0]);
    // Asking to skip ends the read with no value and sets SkipRequested rather than reporting a
    // failure.
    engine.OnPassword = [&](TBaseArchiver&, const std::string&, std::string&, bool& skip) { skip = true; };
    EXPECT_FALSE(engine.ReadItem(index).has_value());
    EXPECT_TRUE(engine.SkipRequested());
    engine.OnPassword = nullptr;  // nobody to ask: skipped as well
    EXPECT_FALSE(engine.ReadItem(index).has_value());
    EXPECT_TRUE(engine.SkipRequested());

    // A skipped item leaves no file behind and no error.
    TTestDir out;
    engine.SetBaseDir(out.Path());
    engine.FileMasks() = {"text.txt"};
    engine.ExtractFiles();
    EXPECT_FALSE(FileExists(out / "text.txt"));
}

TEST(ZipItemReading, TheCheckByteIsTheCrcHighByteOrWithADataDescriptorTheTimeHighByte) {
    TTestDir dir;
    TFiles files(dir);
    // Writing to a pipe, zip cannot go back to the local headers and appends data descriptors.
    Zip(dir, "-P pw -" + files.Names() + " | cat > dd.zip");
    ExpectAllExtract(dir / "dd.zip", files, "pw");

    // Flips the given bits of the in-memory CRC and time, runs the password check and flips them
    // back; the result tells which field the check byte was compared with.
    auto check = [](TVolumeEngine& engine, int index, uint32_t crcXor, uint16_t timeXor) {
        TDirItem& item = engine.DirManager()->Directory().ItemPtr(index);
        item.Crc32 ^= crcXor;
        item.LastModTime ^= timeXor;
        TDZVVolumeNumberInfo v;
        EXPECT_TRUE(engine.SeekToItemData(index, v));
        bool ok = engine.PasswordOpensHere(item, "pw", v);
        item.Crc32 ^= crcXor;
        item.LastModTime ^= timeXor;
        return ok;
    };
    // zip always writes encrypted items with data descriptors: bit 3 set, the file time decides.
    TVolumeEngine engine;
    engine.SetFileName(dir / "dd.zip");
    engine.OpenArchive();
    int index = engine.IndexOf("small.txt");
    TDirItem& item = engine.DirManager()->Directory().ItemPtr(index);
    // Bit 0 marks the item encrypted and bit 3 marks a data descriptor; both must be set for the
    // time to decide.
    ASSERT_EQ(item.Flags & 9, 9);
    EXPECT_TRUE(check(engine, index, 0, 0));
    // With bit 3 set, changing the CRC's high byte does not matter, while changing the time's high
    // byte makes the right password fail.
    EXPECT_TRUE(check(engine, index, 0xFF000000, 0));
    EXPECT_FALSE(check(engine, index, 0, 0xFF00));

    // Without bit 3 the CRC's high byte decides; here the CRC is given the byte the header was made with.
    item.Flags &= uint16_t(~8);
    // The header was made with the time's high byte, so it is copied into the CRC's high byte; for
    // a time of 0x6A3C and a CRC of 0x12345678, the CRC becomes 0x6A345678.
    item.Crc32 = (item.Crc32 & 0x00FFFFFF) | uint32_t(item.LastModTime >> 8) << 24;
    EXPECT_TRUE(check(engine, index, 0, 0));
    EXPECT_TRUE(check(engine, index, 0, 0xFF00));
    EXPECT_FALSE(check(engine, index, 0xFF000000, 0));
}

TEST(ZipItemReading, AStoredItemOf2_5MiBIsCopiedInThreeChunks) {
    TTestDir dir;
    // 2621440 bytes is 2.5 MiB, which gives chunks of 1 MiB, 1 MiB and 0.5 MiB.
    std::string data = RandomBytes(2621440, 23);
    WriteFile(dir, "big.bin", data);
    Zip(dir, "-0 big.zip big.bin");
    TVolumeEngine engine;
    engine.SetFileName(dir / "big.zip");
    engine.OpenArchive();
    std::vector<double> steps;
    engine.OnFileProgress = [&](TBaseArchiver&, const std::string& name, double progress, TDZVProcessOperation op,
                                TDZVProgressPhase phase, bool&) {
        EXPECT_EQ(name, "big.bin");
        EXPECT_EQ(op, poExtract);
        if (phase == ppProcess) steps.push_back(progress);
    };
    std::optional<std::string> got = engine.ReadItem(0);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(*got == data);
    // Progress is reported before each chunk as the percentage already copied: 0/2.5, 1/2.5 and
    // 2/2.5 of a MiB give 0, 40 and 80.
    EXPECT_EQ(steps, (std::vector<double>{0, 40, 80}));

    // A cancel between chunks ends the reading without an error; the size check then tells it apart.
    engine.OnFileProgress = [&](TBaseArchiver&, const std::string&, double progress, TDZVProcessOperation,
                                TDZVProgressPhase, bool& cancel) { cancel = progress > 0; };
    TMemoryStream out;
    EXPECT_FALSE(engine.ReadItemTo(0, out));
    EXPECT_TRUE(engine.Cancelled());
    EXPECT_EQ(out.Size(), 1 << 20);
}

TEST(ZipItemReading, HighlyExpandingDeflatedItemsDecodeCompletely) {
    TTestDir dir;
    // About ten to one over several full input chunks, and a thousand to one within one chunk.
    std::string sparse(24 << 20, '\0');
    // 24 MiB / 16 gives 1572864 random bytes, each placed at a multiple of 16 with zeros in
    // between.
    std::string noise = RandomBytes(sparse.size() / 16, 24);
    for (size_t i = 0; i < noise.size(); ++i) sparse[i * 16] = noise[i];
    WriteFile(dir, "sparse.bin", sparse);
    {
        std::ofstream zeros(dir / "zeros.bin", std::ios::binary);
        std::string block(1 << 20, '\0');
        // Written block by block, so the 100 MiB file never has to be held in memory.
        for (int i = 0; i < 100; ++i) zeros.write(block.data(), std::streamsize(block.size()));
    }
    Zip(dir, "-6 expand.zip sparse.bin zeros.bin");
    TVolumeEngine engine;
    engine.SetFileName(dir / "expand.zip");
    engine.OpenArchive();

    int index = engine.IndexOf("sparse.bin");
    const TDirItem& item = engine.DirManager()->Directory().ItemPtr(index);
    // The asserts make sure the sparse item spans several input chunks and expands more than six
    // to one; the zero file must compress below 1 MiB.
    ASSERT_GT(item.CompressedSize, 2u << 20);
    ASSERT_GT(item.UncompressedSize / item.CompressedSize, 6u);
    std::optional<std::string> got = engine.ReadItem(index);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(*got == sparse);

    index = engine.IndexOf("zeros.bin");
    ASSERT_LT(engine.DirManager()->Directory().ItemPtr(index).CompressedSize, 1u << 20);
    // The 100 MiB output goes to a sink that keeps only the size and the CRC, instead of a memory
    // buffer.
    TCrcSink sink;
    EXPECT_TRUE(engine.ReadItemTo(index, sink));
    EXPECT_EQ(sink.Size(), 100 << 20);
}

TEST(ZipItemReading, DamagedDeflateDataFailTheItem) {
    TTestDir dir;
    WriteFile(dir, "text.txt", TextBytes(200000, 25));
    Zip(dir, "-9 bad.zip text.txt");
    {
        TVolumeEngine engine;
        engine.SetFileName(dir / "bad.zip");
        engine.OpenArchive();
        TDZVVolumeNumberInfo v;
        ASSERT_TRUE(engine.SeekToItemData(0, v));
        // Right after SeekToItemData the archive position is the first byte of the compressed
        // data.
        int64_t data = engine.ArchiveStream()->Position();
        // The archive is closed before the file is patched, so that the next engine opens the
        // changed bytes.
        engine.CloseArchive();
        std::fstream f(dir / "bad.zip", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(data + 100);
        // Eight 0xFF bytes overwrite the deflate stream 100 bytes into the data; reading it must
        // then give no value.
        f.write("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
    }
    TVolumeEngine engine;
    engine.SetFileName(dir / "bad.zip");
    engine.OpenArchive();
    EXPECT_FALSE(engine.ReadItem(0).has_value());
}

TEST(ZipItemReading, AZipArchiveExtendedByTheEngineKeepsItsFlavourAndItsOldItems) {
    TTestDir dir;
    TFiles files(dir);
    Zip(dir, "-9 ext.zip" + files.Names());
    const std::string before = ReadAll(dir / "ext.zip");
    {
        TVolumeEngine engine;
        engine.SetFileName(dir / "ext.zip");
        engine.OpenArchive();
        // With a password set before the update, the entry added through EnterBytes is encrypted.
        engine.SetPassword("engine-pw");
        engine.BeginUpdate();
        engine.EnterBytes("added/new.txt", TextBytes(5000, 26), 6);
        engine.EndUpdate();
    }
    const std::string after = ReadAll(dir / "ext.zip");
    auto u32 = [&](size_t at) { return LoadLE32(reinterpret_cast<const uint8_t*>(after.data()) + at); };
    EXPECT_EQ(u32(0), kZipLocalSignature);
    // The archive has no comment, so a valid end record fills its last kEndRecordSize bytes.
    EXPECT_EQ(u32(after.size() - kEndRecordSize), kZipEndSignature);

    TVolumeEngine engine;
    engine.SetFileName(dir / "ext.zip");
    engine.SetPassword("engine-pw");
    engine.OpenArchive();
    const TDirItem& added = engine.DirManager()->Directory().ItemPtr(engine.IndexOf("added/new.txt"));
    // The added entry carries the zip central signature, not the native one, so the archive keeps
    // its zip flavour.
    EXPECT_EQ(added.Signature, kZipCentralSignature);
    EXPECT_TRUE(added.IsEncrypted());
    // The old items keep their bytes; the new one follows them with a plain name, in its local header
    // as in the central directory.
    const size_t at = added.LocalHeaderOffset;
    // Every byte before the new local header is unchanged, so the old items and their data were
    // not rewritten.
    EXPECT_EQ(after.substr(0, at), before.substr(0, at));
    EXPECT_EQ(u32(at), kZipLocalSignature);
    // 13 is the length of "added/new.txt", read right after the fixed-size local header; the later
    // find locates the same name again in the central directory.
    EXPECT_EQ(after.substr(at + kLocalHeaderSize, 13), "added/new.txt");
    EXPECT_NE(after.find("added/new.txt", at + kLocalHeaderSize + 13), std::string::npos);
    std::optional<std::string> got = engine.Extract(engine.IndexOf("added/new.txt"));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, TextBytes(5000, 26));
    for (auto& [name, data] : files.Items) EXPECT_EQ(engine.Extract(engine.IndexOf(name)), data) << name;

    // Other tools still test every old item as good.
    std::string command = "cd '" + dir.Path() + "' && unzip -t ext.zip < /dev/null > unzip.log 2>&1";
    (void)std::system(command.c_str());
    std::string log = ReadAll(dir / "unzip.log");
    for (auto& [name, data] : files.Items)
        EXPECT_NE(log.find("testing: " + name), std::string::npos) << log;
    size_t oks = 0;
    // Counting " OK" results must give exactly the four old items, so the encrypted new item is
    // not among the items that pass.
    for (size_t p = log.find(" OK"); p != std::string::npos; p = log.find(" OK", p + 1)) ++oks;
    EXPECT_EQ(oks, files.Items.size()) << log;
}
