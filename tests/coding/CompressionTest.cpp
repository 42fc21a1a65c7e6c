/*
 * Round-trip and format tests for the block compression calls, built on two deterministic inputs:
 * repetitive word text and random noise. Helpers wrap CompressBuffer and DecompressBuffer so each
 * test checks the reported size against the output vector. Blocks are also decoded by zlib and
 * libbz2 directly, so the bytes are shown to be plain streams of those formats. Later tests cover
 * the limits on expected sizes, oversized or damaged input, refused arguments, and the per-context
 * state that must give the same bytes as the one-call functions.
 */
#include <gtest/gtest.h>

#include <bzlib.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

#include "AllocationProbe.h"
#include "coding/Bzip2Block.h"
#include "coding/Compression.h"
#include "coding/ZlibBlock.h"
#include "platform/ByteOrder.h"

using namespace sorvel;

namespace {

// Fixed seed 7, so every call of a given size returns the same bytes. Words are joined by a space,
// or by a newline about one time in eleven, and the last word is cut at exactly `size` bytes.
std::vector<uint8_t> Text(size_t size) {
    static const char* const words[] = {"archive", "block", "the", "of", "password", "item", "and",
                                        "directory", "stream", "volume", "a", "compressed", "name"};
    std::minstd_rand rng(7);
    std::vector<uint8_t> out;
    while (out.size() < size) {
        const std::string w = words[rng() % std::size(words)];
        out.insert(out.end(), w.begin(), w.end());
        // The second rng() call picks the separator, so each word uses two draws from the
        // generator.
        out.push_back(rng() % 11 == 0 ? '\n' : ' ');
    }
    out.resize(size);
    return out;
}

// Fixed seed 11, so the output is repeatable. Each byte is the low 8 bits of one generator output,
// which gives data that does not compress.
std::vector<uint8_t> Noise(size_t size) {
    std::mt19937 rng(11);
    std::vector<uint8_t> out(size);
    for (auto& b : out) b = uint8_t(rng());
    return out;
}

std::vector<uint8_t> Compress(uint8_t algorithm, uint8_t mode, const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out;
    // EXPECT_TRUE records a failure without stopping the test, so callers still get whatever `out`
    // holds.
    EXPECT_TRUE(CompressBuffer(algorithm, mode, in.data(), int32_t(in.size()), out));
    return out;
}

// DecompressBuffer with the given expected size; the result's size is the OutSize reported.
bool Decompress(uint8_t algorithm, const std::vector<uint8_t>& in, int32_t expected, std::vector<uint8_t>& out) {
    int32_t size = expected;
    const bool ok = DecompressBuffer(algorithm, in.data(), int32_t(in.size()), out, size);
    // A success or failure result must leave `out` exactly as long as the size written back
    // through `size`.
    EXPECT_EQ(size_t(size), out.size());
    return ok;
}

// A stream of `size` zero bytes built without holding them: a block that decodes to far more than any
// block size.
std::vector<uint8_t> ZeroBomb(uint8_t algorithm, size_t size) {
    // Zeros are fed 1 MiB at a time from one reused buffer, so a 64 MiB stream needs only 1 MiB of
    // input memory. The 1 MiB output buffer is filled in place and never grows.
    const std::vector<uint8_t> zeros(1 << 20);
    std::vector<uint8_t> out(1 << 20);
    size_t left = size;
    if (algorithm == caZLIB) {
        z_stream z{};
        EXPECT_EQ(deflateInit(&z, 9), Z_OK);
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            z.next_in = const_cast<Bytef*>(zeros.data());
            z.avail_in = uInt(std::min(left, zeros.size()));
            left -= z.avail_in;
            // The last slice (left == 0) switches to Z_FINISH. Later passes feed 0 bytes and
            // finish again until Z_STREAM_END.
            rc = deflate(&z, left ? Z_NO_FLUSH : Z_FINISH);
            EXPECT_GE(rc, 0);
        }
        out.resize(z.total_out);
        deflateEnd(&z);
    } else {
        bz_stream bz{};
        EXPECT_EQ(BZ2_bzCompressInit(&bz, 9, 0, 0), BZ_OK);
        bz.next_out = reinterpret_cast<char*>(out.data());
        bz.avail_out = unsigned(out.size());
        int rc = BZ_RUN_OK;
        while (rc != BZ_STREAM_END) {
            bz.next_in = const_cast<char*>(reinterpret_cast<const char*>(zeros.data()));
            bz.avail_in = unsigned(std::min(left, zeros.size()));
            left -= bz.avail_in;
            rc = BZ2_bzCompress(&bz, left ? BZ_RUN : BZ_FINISH);
            while (rc == BZ_FINISH_OK) rc = BZ2_bzCompress(&bz, BZ_FINISH);
            EXPECT_GE(rc, 0);
        }
        // total_out_lo32 is the low 32 bits of the output count, which is enough for a stream that
        // fits the 1 MiB buffer.
        out.resize(bz.total_out_lo32);
        BZ2_bzCompressEnd(&bz);
    }
    return out;
}

}  // namespace

// Checks the table behind each compression mode: its level, block size and zlib header. Modes 10
// and 255 fall outside 0..9 and must give clNone, a 1 MiB block and no header.
TEST(Compression, ModeTable) {
    struct Row { uint8_t mode; TDZVCompressionLevel level; uint32_t blockSize; uint16_t header; };
    const Row rows[] = {
        {0, clNone, 0x100000, 0xDA78},    {1, clFastest, 0x80000, 0x0178}, {2, clFastest, 0x80000, 0x0178},
        {3, clFastest, 0x80000, 0x5E78},  {4, clNormal, 0x100000, 0x5E78}, {5, clNormal, 0x100000, 0x9C78},
        {6, clNormal, 0x100000, 0x9C78},  {7, clMax, 0x180000, 0xDA78},    {8, clMax, 0x180000, 0xDA78},
        {9, clMax, 0x180000, 0xDA78},     {10, clNone, 0x100000, 0},       {255, clNone, 0x100000, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.mode));
        EXPECT_EQ(LevelForMode(r.mode), r.level);
        EXPECT_EQ(CompressionBlockSize(r.mode), r.blockSize);
        EXPECT_EQ(ZlibHeaderForMode(r.mode), r.header);
        // The header is stored little-endian, so its low byte comes first in the stream. For
        // example, 0x9C78 becomes bytes 78 9C, and 0x789C = 30876 = 31 * 996, which passes the
        // zlib check below.
        if (r.header) {
            uint8_t bytes[2];
            StoreLE16(bytes, r.header);
            EXPECT_EQ(bytes[0], 0x78);
            EXPECT_EQ((bytes[0] * 256 + bytes[1]) % 31, 0);  // a valid zlib header check
        }
    }
    EXPECT_EQ(ModeForLevel(clNone), 0);
    EXPECT_EQ(ModeForLevel(clFastest), 1);
    EXPECT_EQ(ModeForLevel(clNormal), 6);
    EXPECT_EQ(ModeForLevel(clMax), 9);
    // A level outside the four known ones maps to mode 0.
    EXPECT_EQ(ModeForLevel(TDZVCompressionLevel(7)), 0);
    for (TDZVCompressionLevel l : {clNone, clFastest, clNormal, clMax}) EXPECT_EQ(LevelForMode(ModeForLevel(l)), l);

    const uint8_t order[10] = {0, 2, 3, 4, 5, 7, 8, 10, 13, 16};
    const uint8_t memory[10] = {0, 2, 3, 7, 16, 22, 25, 40, 100, 100};
    // Both tables are compared from index 1, so their entry for mode 0 is not checked.
    EXPECT_EQ(0, std::memcmp(PpmMaxOrderByMode + 1, order + 1, 9));
    EXPECT_EQ(0, std::memcmp(PpmMemoryByMode + 1, memory + 1, 9));
}

TEST(Compression, DeflateBlockIsAZlibStreamWithAdlerTrailer) {
    const auto text = Text(300000);
    // The modes cover the fastest, normal and maximum levels.
    for (uint8_t mode : {1, 6, 9}) {
        SCOPED_TRACE(int(mode));
        const auto block = Compress(caZLIB, mode, text);
        ASSERT_GT(block.size(), 6u);
        EXPECT_EQ(block[0], 0x78);
        // The word text repeats heavily, so even mode 1 must halve it.
        EXPECT_LT(block.size(), text.size() / 2);
        // adler32 called with a null buffer returns the checksum's initial value. The stream's
        // last 4 bytes must hold the big-endian Adler-32 of the whole input.
        const uLong adler = adler32(adler32(0, nullptr, 0), text.data(), uInt(text.size()));
        EXPECT_EQ(LoadBE32(block.data() + block.size() - 4), adler);

        std::vector<uint8_t> plain(text.size());
        uLongf plainSize = uLongf(plain.size());
        // zlib's own uncompress must read the block, showing it is a complete zlib stream with no
        // extra framing.
        ASSERT_EQ(uncompress(plain.data(), &plainSize, block.data(), uLong(block.size())), Z_OK);
        EXPECT_EQ(plainSize, text.size());
        EXPECT_EQ(plain, text);

        std::vector<uint8_t> back;
        EXPECT_TRUE(Decompress(caZLIB, block, int32_t(text.size()), back));
        EXPECT_EQ(back, text);
    }
}

TEST(Compression, Bzip2BlockCarriesItsBlockSize) {
    const auto text = Text(300000);
    for (uint8_t mode : {1, 9}) {
        SCOPED_TRACE(int(mode));
        const auto block = Compress(caBZIP, mode, text);
        ASSERT_GT(block.size(), 4u);
        // The bzip2 stream header is "BZh" followed by the block-size digit, and it must match the
        // mode: "BZh1" for mode 1, "BZh9" for mode 9.
        EXPECT_EQ(std::string(block.begin(), block.begin() + 4), std::string("BZh") + char('0' + mode));

        std::vector<uint8_t> plain(text.size());
        unsigned plainSize = unsigned(plain.size());
        // The two zero arguments select libbz2's normal-memory decoder with no log output.
        ASSERT_EQ(BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(plain.data()), &plainSize,
                                             const_cast<char*>(reinterpret_cast<const char*>(block.data())),
                                             unsigned(block.size()), 0, 0), BZ_OK);
        EXPECT_EQ(plain, text);

        std::vector<uint8_t> back;
        EXPECT_TRUE(Decompress(caBZIP, block, int32_t(text.size()), back));
        EXPECT_EQ(back, text);
    }
}

TEST(Compression, IncompressibleMegabyteGrowsAndRoundTrips) {
    const auto noise = Noise(1 << 20);
    for (uint8_t algorithm : {caZLIB, caBZIP}) {
        SCOPED_TRACE(int(algorithm));
        const auto block = Compress(algorithm, 6, noise);
        // Noise cannot be compressed, so a correct block is larger than its 1 MiB input.
        EXPECT_GT(block.size(), noise.size());
        std::vector<uint8_t> back;
        EXPECT_TRUE(Decompress(algorithm, block, int32_t(noise.size()), back));
        EXPECT_EQ(back, noise);
    }
    // The first block size (input + 10%) always suffices for these codecs, so the 256-byte growth is
    // driven here from a deliberately small first size.
    std::vector<uint8_t> grown;
    // The last argument is the first output size tried. At 256 bytes for 1 MiB of noise, the
    // output must grow many times before the call finishes.
    DeflateBlock(6, noise, grown, 256);
    EXPECT_GT(grown.size(), noise.size());
    std::vector<uint8_t> back;
    EXPECT_TRUE(Decompress(caZLIB, grown, int32_t(noise.size()), back));
    EXPECT_EQ(back, noise);
    // `grown` is reused as the output. Bzip2CompressBlock must replace its earlier zlib bytes, and
    // the check that follows shows that it does.
    Bzip2CompressBlock(6, noise, grown, 256);
    EXPECT_TRUE(Decompress(caBZIP, grown, int32_t(noise.size()), back));
    EXPECT_EQ(back, noise);
}

TEST(Compression, DamagedOrShortBlocksFail) {
    const auto text = Text(200000);
    for (uint8_t algorithm : {caZLIB, caBZIP}) {
        SCOPED_TRACE(int(algorithm));
        const auto block = Compress(algorithm, 9, text);
        struct Case { const char* what; std::vector<uint8_t> bytes; };
        std::vector<Case> cases;
        // Four damaged copies of the block: flipping the last byte or a middle byte corrupts data
        // or the checksum, and two cuts remove part of the stream.
        cases.push_back({"last byte damaged", block});
        cases.back().bytes.back() ^= 0x55;
        cases.push_back({"middle byte damaged", block});
        cases.back().bytes[block.size() / 2] ^= 0x10;
        cases.push_back({"cut in half", {block.begin(), block.begin() + block.size() / 2}});
        cases.push_back({"last byte missing", {block.begin(), block.end() - 1}});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The output starts non-empty, so the test shows that failure clears it and also
            // resets the reported size to 0.
            std::vector<uint8_t> out{1, 2, 3};
            int32_t size = int32_t(text.size());
            EXPECT_FALSE(DecompressBuffer(algorithm, c.bytes.data(), int32_t(c.bytes.size()), out, size));
            EXPECT_TRUE(out.empty());
            EXPECT_EQ(size, 0);
        }
    }
}

TEST(Compression, ExpectedSizeBelowTheRealOneStillSucceeds) {
    const auto text = Text(200000);
    for (uint8_t algorithm : {caZLIB, caBZIP}) {
        SCOPED_TRACE(int(algorithm));
        const auto block = Compress(algorithm, 6, text);
        // Rounds the block size up to a multiple of 256. For example, a 1000-byte block gives
        // 1024. The decoder is expected to accept up to one such step of output beyond the size it
        // was given.
        const size_t step = (block.size() + 255) & ~size_t(255);
        std::vector<uint8_t> back;
        // Short of the real size by less than one step, and unknown (0).
        EXPECT_TRUE(Decompress(algorithm, block, int32_t(text.size() - step + 1), back));
        EXPECT_EQ(back, text);
        const auto small = Text(1000);
        // An expected size of 0 means the size is unknown, and decoding must still succeed.
        EXPECT_TRUE(Decompress(algorithm, Compress(algorithm, 6, small), 0, back));
        EXPECT_EQ(back, small);
        // More than one step short: the block would grow past its limit.
        EXPECT_FALSE(Decompress(algorithm, block, int32_t(text.size() - 2 * step), back));
        EXPECT_TRUE(back.empty());
    }
}

TEST(Compression, DecompressionBombFailsWithinItsLimit) {
    const int32_t expected = 1 << 20;
    for (uint8_t algorithm : {caZLIB, caBZIP}) {
        SCOPED_TRACE(int(algorithm));
        // 64 MiB of zeros packed into under 100000 bytes, against an expected size of only 1 MiB.
        const auto bomb = ZeroBomb(algorithm, size_t(64) << 20);
        ASSERT_LT(bomb.size(), 100000u);
        std::vector<uint8_t> out;
        int32_t size = expected;
        // The probe records the allocations made during the call. The largest one must stay within
        // the expected size plus one 256-rounded step of the input size, so the bomb is refused
        // before any large buffer is made.
        test::TAllocationProbe probe;
        EXPECT_FALSE(DecompressBuffer(algorithm, bomb.data(), int32_t(bomb.size()), out, size));
        EXPECT_LE(probe.LargestRequest(), size_t(expected) + ((bomb.size() + 255) & ~size_t(255)));
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(size, 0);
    }
}

TEST(Compression, RefusedCalls) {
    const auto text = Text(1000);
    std::vector<uint8_t> out{9};
    // InSize 0 fails without touching `out`. The calls that follow, with a bad algorithm, bad mode
    // or negative size, fail and empty it.
    EXPECT_FALSE(CompressBuffer(caZLIB, 6, text.data(), 0, out));
    EXPECT_EQ(out, std::vector<uint8_t>{9});  // InSize 0 leaves the output alone
    EXPECT_FALSE(CompressBuffer(3, 6, text.data(), int32_t(text.size()), out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(CompressBuffer(caZLIB, 6, text.data(), -5, out));
    EXPECT_FALSE(CompressBuffer(caZLIB, 10, text.data(), int32_t(text.size()), out));  // zlib refuses level 10
    EXPECT_FALSE(CompressBuffer(caBZIP, 0, text.data(), int32_t(text.size()), out));   // bzip2 refuses 0
    EXPECT_FALSE(CompressBuffer(caBZIP, 10, text.data(), int32_t(text.size()), out));
    EXPECT_FALSE(CompressBuffer(caPPM, 0, text.data(), int32_t(text.size()), out));   // PPM has modes 1..9
    EXPECT_FALSE(CompressBuffer(caPPM, 10, text.data(), int32_t(text.size()), out));
    EXPECT_TRUE(out.empty());

    const auto block = Compress(caZLIB, 6, text);
    int32_t size = 1000;
    // A zero input size fails and resets the expected size to 0.
    EXPECT_FALSE(DecompressBuffer(caZLIB, block.data(), 0, out, size));
    EXPECT_EQ(size, 0);
    size = -1;
    // A negative expected size is refused.
    EXPECT_FALSE(DecompressBuffer(caZLIB, block.data(), int32_t(block.size()), out, size));
    size = 1000;
    EXPECT_FALSE(DecompressBuffer(3, block.data(), int32_t(block.size()), out, size));
    size = 1000;
    EXPECT_FALSE(DecompressBuffer(caPPM, block.data(), int32_t(block.size()), out, size));
    size = 1000;
    // Zlib bytes passed to the bzip2 decoder must fail in the same way as damaged data.
    EXPECT_FALSE(DecompressBuffer(caBZIP, block.data(), int32_t(block.size()), out, size));  // not bzip2 data
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(size, 0);
}

// A stream that needs a preset dictionary is refused like damaged data; this system never writes one.
TEST(Compression, PresetDictionaryStreamFails) {
    const auto text = Text(5000);
    // Builds a zlib stream by hand, whose header flags a preset dictionary that the decoder does
    // not have.
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 6), Z_OK);
    const std::string dictionary = "archive block the of password";
    ASSERT_EQ(deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), uInt(dictionary.size())), Z_OK);
    std::vector<uint8_t> block(10000);
    z.next_in = const_cast<Bytef*>(text.data());
    z.avail_in = uInt(text.size());
    z.next_out = block.data();
    z.avail_out = uInt(block.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    block.resize(z.total_out);
    deflateEnd(&z);
    std::vector<uint8_t> out;
    EXPECT_FALSE(Decompress(caZLIB, block, int32_t(text.size()), out));
    EXPECT_TRUE(out.empty());
}

// The context keeps codec state and output capacity from block to block; its results are those of the
// one-call functions, and the bytes of every level are read back by zlib itself.
TEST(Compression, ContextGivesTheOneCallResults) {
    TCodecContext context;
    for (uint8_t algorithm : {caZLIB, caBZIP, caPPM})
        for (uint8_t mode : {1, 6, 9, 1}) {
            SCOPED_TRACE(testing::Message() << int(algorithm) << "/" << int(mode));
            // Each mode gets its own input size, for example 61000 bytes for mode 1 and 69000 for
            // mode 9, so buffers kept between blocks see changing lengths.
            const auto text = Text(60000 + mode * 1000);
            std::vector<uint8_t> viaContext;
            ASSERT_TRUE(context.Compress(algorithm, mode, text.data(), int32_t(text.size()), viaContext));
            // The context's output must equal a fresh one-call compression byte for byte.
            EXPECT_EQ(viaContext, Compress(algorithm, mode, text));
            std::vector<uint8_t> back;
            int32_t size = int32_t(text.size());
            ASSERT_TRUE(context.Decompress(algorithm, viaContext.data(), int32_t(viaContext.size()), back, size));
            EXPECT_EQ(back, text);
            if (algorithm == caZLIB) {
                std::vector<uint8_t> plain(text.size());
                uLongf plainSize = uLongf(plain.size());
                ASSERT_EQ(uncompress(plain.data(), &plainSize, viaContext.data(), uLong(viaContext.size())), Z_OK);
                EXPECT_EQ(plain, text);
            }
        }
}

// Memory kept for libbz2 from stream to stream changes no byte, whatever mode, size or direction came
// before, and a second stream of a mode takes the first one's memory instead of more.
TEST(Compression, KeptBzip2MemoryGivesFreshStreamBytes) {
    TBzip2Memory memory;
    size_t keptAfterFirstNine = 0;
    struct Case { int mode; std::vector<uint8_t> plain; };
    // The cases mix modes, text and noise, and sizes from 1 byte to 1.2 MB, so the kept memory is
    // reused after differing earlier streams.
    const Case cases[] = {{9, Text(300000)}, {9, Text(20000)}, {1, Noise(150000)}, {9, Noise(1 << 20)},
                          {5, Text(1)},      {9, Text(5000)},  {9, Text(1200000)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.plain.size());
        std::vector<uint8_t> fresh, kept;
        // `fresh` is made with no kept memory. `kept` uses `memory`, and the two outputs must be
        // identical.
        Bzip2CompressBlock(c.mode, c.plain, fresh, CompressStartSize(c.plain.size()));
        Bzip2CompressBlock(c.mode, c.plain, kept, CompressStartSize(c.plain.size()), &memory);
        EXPECT_EQ(kept, fresh);
        std::vector<uint8_t> back;
        // Decoding uses the same `memory`, so the kept memory is tested in both directions.
        ASSERT_TRUE(Bzip2DecompressBlock(kept, DecompressSizing(kept.size(), c.plain.size()), back, &memory));
        EXPECT_EQ(back, c.plain);
        // Records the kept size once, after the first mode-9 case has set it up.
        if (c.mode == 9 && !keptAfterFirstNine) {
            keptAfterFirstNine = memory.KeptBytes();
            EXPECT_GT(keptAfterFirstNine, size_t(7000000));  // block arrays, sort table and stream state
        }
    }
    // The later mode-9 streams, including the 1.2 MB one, must reuse that memory, allowing at most
    // 1 MiB more.
    EXPECT_LE(memory.KeptBytes(), keptAfterFirstNine + (1u << 20));
}

// The kept small-block stream gives DeflateBlock's bytes for small blocks whatever came before it, a valid
// stream for longer ones, and the small blocks of the dispatch read back like any other.
TEST(Compression, KeptZlibStreamGivesFreshStreamBytes) {
    TSmallBlockDeflater kept;
    TCodecContext context;
    for (uint8_t level : {6, 1, 9, 6})
        for (size_t n : {1, 100, 319, 320, 321, 5000}) {
            SCOPED_TRACE(testing::Message() << int(level) << "/" << n);
            const auto text = Text(n);
            std::vector<uint8_t> fresh, reused;
            // Both calls start from CompressStartSize(n), so only the stream state differs between
            // them.
            DeflateBlock(level, text, fresh, CompressStartSize(n));
            kept.Compress(level, text, reused, CompressStartSize(n));
            if (n <= 321) {
                EXPECT_EQ(reused, fresh);
            } else {
                std::vector<uint8_t> plain(n);
                uLongf plainSize = uLongf(n);
                ASSERT_EQ(uncompress(plain.data(), &plainSize, reused.data(), uLong(reused.size())), Z_OK);
                EXPECT_EQ(plain, text);
            }
            std::vector<uint8_t> block, back;
            // The context's zlib dispatch is then round-tripped for the same level and size.
            ASSERT_TRUE(context.Compress(caZLIB, level, text.data(), int32_t(n), block));
            int32_t size = int32_t(n);
            ASSERT_TRUE(context.Decompress(caZLIB, block.data(), int32_t(block.size()), back, size));
            EXPECT_EQ(back, text);
        }
}
