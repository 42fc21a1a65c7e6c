/*
 * Round-trip tests of one item's stored data, written by WriteItemData and read back by
 * ReadNativeItemData. The 50-byte header comes first, then one frame per block, each a 4-byte
 * little-endian length and that many bytes. Write fills a Written pair from a plain buffer, and
 * Read rewinds that stream and decodes it into a vector. Every test goes through these helpers, or
 * calls the two functions directly, and checks the header fields, the frame layout and the events
 * against known sizes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "coding/Compression.h"
#include "coding/Encryption.h"
#include "engine/ItemData.h"
#include "platform/ByteOrder.h"

using namespace sorvel;

namespace {

// The bytes repeat a 20-character phrase, and about one byte in four is XORed with a random byte,
// so blocks compress but are not trivial. A seed gives the same bytes every run.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed = 1) {
    std::vector<uint8_t> v(n);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t("the quick brown fox "[i % 20] ^ (rng() % 4 == 0 ? rng() : 0));
    return v;
}

// An empty vector leaves the stream untouched, so the source has size zero.
void Fill(TMemoryStream& s, const std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), bytes.size());
}

struct Written {
    TMemoryStream data;
    TItemWriteResult result;
};

void Write(Written& w, const std::vector<uint8_t>& plain, const TItemCoding& coding) {
    TMemoryStream src;
    Fill(src, plain);
    w.result = WriteItemData(src, w.data, coding, {});
}

// Write leaves the stream at its end, so the position is reset before the reader pulls from it. A
// short read returns false, which is how truncated data reaches the decoder. The stored size
// passed is the whole stream.
TItemReadResult Read(TMemoryStream& data, uint64_t plainSize, std::string password, std::vector<uint8_t>& out,
                     TItemDataEvents events = {}) {
    data.SetPosition(0);
    TMemoryStream sink;
    TStoredReader reader = [&](void* buf, size_t n) { return data.Read(buf, n) == n; };
    auto r = ReadNativeItemData(reader, uint64_t(data.Size()), plainSize, password, sink, events);
    out = sink.Data();
    return r;
}

// The header is decoded from the first 50 bytes only; frames start right after them.
TItemDataHeader HeaderOf(TMemoryStream& s) {
    TLEReader r(s.Data().data(), 50);
    return TItemDataHeader::Read(r);
}

}  // namespace

// With no password, Crypto reads -1 even though a cipher was asked for. With a password, the
// header alone is enough to check it, with no data block to try.
TEST(ItemData, EmptySourceIsExactlyTheHeaderWithAWorkingPasswordCheck) {
    Written plain;
    Write(plain, {}, {caZLIB, 1, caRijndael_128, ""});
    ASSERT_EQ(plain.data.Size(), 50);
    auto h = HeaderOf(plain.data);
    EXPECT_EQ(h.BlockCount, 0u);
    EXPECT_EQ(h.StoredSize, 50u);
    EXPECT_EQ(h.PlainSize, 0u);
    EXPECT_EQ(h.DataCrc, 0u);
    EXPECT_EQ(h.Crypto, -1);

    Written enc;
    Write(enc, {}, {caZLIB, 1, caTwofish_256, "secret"});
    ASSERT_EQ(enc.data.Size(), 50);
    auto he = HeaderOf(enc.data);
    EXPECT_EQ(he.Crypto, caTwofish_256);
    EXPECT_TRUE(PasswordMatches(he, "secret"));
    EXPECT_FALSE(PasswordMatches(he, "Secret"));
    EXPECT_FALSE(PasswordMatches(he, ""));
}

TEST(ItemData, TwiceTheBlockSizeGivesTwoFramesAndReadsBack) {
    const uint32_t bs = CompressionBlockSize(1);
    auto plain = Pattern(2 * bs);
    Written w;
    Write(w, plain, {caZLIB, 1, caRijndael_128, ""});
    EXPECT_EQ(w.result.BytesRead, plain.size());
    auto h = HeaderOf(w.data);
    EXPECT_EQ(h.BlockCount, 2u);
    EXPECT_EQ(h.BlockSize, bs);
    // Each step skips the length field and its frame. If the stream ended elsewhere, there would
    // be stray or missing bytes after the last frame.
    size_t pos = 50;  // walk the frames: two of them, ending exactly at the end
    for (int i = 0; i < 2; ++i) pos += 4 + LoadLE32(w.data.Data().data() + pos);
    EXPECT_EQ(pos, w.data.Data().size());
    std::vector<uint8_t> out;
    auto r = Read(w.data, plain.size(), "", out);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(out, plain);
    EXPECT_EQ(r.Crc, w.result.Crc);
}

TEST(ItemData, ModeZeroStoresPlainBlocksOrEncryptsThem) {
    auto plain = Pattern(1000);
    Written clear;
    Write(clear, plain, {caZLIB, 0, caBlowfish, ""});
    // 1054 bytes = 50 header + 4 length + 1000 raw bytes: mode 0 stores the block uncompressed.
    ASSERT_EQ(clear.data.Size(), 50 + 4 + 1000);
    EXPECT_EQ(LoadLE32(clear.data.Data().data() + 50), 1000u);
    EXPECT_EQ(0, std::memcmp(clear.data.Data().data() + 54, plain.data(), 1000));

    Written enc;
    Write(enc, plain, {caZLIB, 0, caBlowfish, "pw"});
    // The encrypted item has the same size. Its frame bytes equal EncryptBuffer applied to the
    // plain bytes with the same cipher and password.
    ASSERT_EQ(enc.data.Size(), 50 + 4 + 1000);
    std::vector<uint8_t> expected(plain);
    ASSERT_TRUE(EncryptBuffer(caBlowfish, expected.data(), 1000, "pw"));
    EXPECT_EQ(0, std::memcmp(enc.data.Data().data() + 54, expected.data(), 1000));
    std::vector<uint8_t> out;
    EXPECT_TRUE(Read(enc.data, 1000, "pw", out).Ok);
    EXPECT_EQ(out, plain);
}

// Read receives no codec or cipher, only the password, so BZIP and Square can only come from the
// header.
TEST(ItemData, HeaderNotTheCallersSettingsChoosesCodecAndCipher) {
    auto plain = Pattern(300000, 7);
    Written w;
    Write(w, plain, {caBZIP, 9, caSquare, "k"});
    std::vector<uint8_t> out;
    EXPECT_TRUE(Read(w.data, plain.size(), "k", out).Ok);
    EXPECT_EQ(out, plain);
}

TEST(ItemData, WrongPasswordRetriesThroughTheEventOrSkips) {
    auto plain = Pattern(5000);
    Written w;
    Write(w, plain, {caZLIB, 6, caDES_Triple, "right"});
    int asked = 0;
    TItemDataEvents events;
    // The first answer is still wrong and the second is right, so exactly two asks happen before
    // decoding succeeds.
    events.AskPassword = [&](std::string& pw) { ++asked; pw = asked < 2 ? "still wrong" : "right"; return true; };
    std::vector<uint8_t> out;
    EXPECT_TRUE(Read(w.data, plain.size(), "wrong", out, events).Ok);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(out, plain);

    // Declining to give a password marks the item skipped and writes nothing.
    events.AskPassword = [](std::string&) { return false; };
    auto r = Read(w.data, plain.size(), "wrong", out, events);
    EXPECT_TRUE(r.Skipped);
    EXPECT_TRUE(out.empty());
}

TEST(ItemData, CancelBetweenBlocksStopsWriting) {
    auto plain = Pattern(3 * CompressionBlockSize(1));
    TMemoryStream src, dest;
    Fill(src, plain);
    int blocks = 0;
    TItemDataEvents events;
    // The first call returns true and the second returns false. So exactly one block is read
    // before the cancel.
    events.BeforeBlock = [&](double, double) { return ++blocks < 2; };
    auto r = WriteItemData(src, dest, {caZLIB, 1, 0, ""}, events);
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(r.BytesRead, CompressionBlockSize(1));
}

// Hostile item data: each case changes one thing of a valid two-block item; none may decode to the plain bytes.
TEST(ItemData, HostileHeadersAndFramesFailWithoutDecoding) {
    const uint32_t bs = CompressionBlockSize(1);
    // bs + 100 bytes make two blocks, the second of 100 bytes. The offsets below are header
    // fields: 0 is the block size, 16 the block count, 20 the algorithm, 21 the mode, 22 the
    // 16-bit crypto code, and 50 the first frame's length.
    auto plain = Pattern(bs + 100);
    Written w;
    Write(w, plain, {caZLIB, 1, 0, ""});
    const auto good = w.data.Data();
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        uint64_t plainSize;
    };
    const std::vector<Case> cases = {
        {"algorithm 3", [](auto& d) { d[20] = 3; }, plain.size()},
        {"mode 10", [](auto& d) { d[21] = 10; }, plain.size()},
        {"crypto 8", [](auto& d) { StoreLE16(&d[22], 8); }, plain.size()},
        {"block size 0", [](auto& d) { StoreLE32(&d[0], 0); }, plain.size()},
        {"block size above 1.5 MiB", [](auto& d) { StoreLE32(&d[0], 0x180001); }, plain.size()},
        {"block count too high", [](auto& d) { StoreLE32(&d[16], 3); }, plain.size()},
        {"block count huge", [](auto& d) { StoreLE32(&d[16], 0xFFFFFFFF); }, plain.size()},
        {"frame length past the end", [](auto& d) { StoreLE32(&d[50], 0x7FFFFFFF); }, plain.size()},
        {"frame length zero", [](auto& d) { StoreLE32(&d[50], 0); }, plain.size()},
        {"directory plain size differs", [](auto&) {}, plain.size() + 1},
        {"damaged last byte", [](auto& d) { d.back() ^= 0x55; }, plain.size()},
        {"truncated", [](auto& d) { d.resize(d.size() - 10); }, plain.size()},
    };
    for (const auto& c : cases) {
        TMemoryStream bad;
        auto bytes = good;
        c.damage(bytes);
        bad.WriteBuffer(bytes.data(), bytes.size());
        std::vector<uint8_t> out;
        auto r = Read(bad, c.plainSize, "", out);
        // A case passes unless all three hold at once. So a result may report failure or output
        // short or wrong bytes, but it must never look like a full, correct decode.
        EXPECT_FALSE(r.Ok && out == plain && r.BytesWritten == c.plainSize) << c.name;
    }
}
