#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "coding/PpmTestInputs.h"
#include "coding/ppm/PpmCodec.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

Bytes Compress(TPpmCodec& codec, const Bytes& in, int mode) {
    Bytes out(PpmCompressCapacity(in.size()));
    const int32_t n = codec.Compress(in.data(), int32_t(in.size()), out.data(), int32_t(out.size()),
                                     kPpmModes[mode].MemoryMB, kPpmModes[mode].Order);
    out.resize(size_t(n));
    return out;
}

Bytes Compress(const Bytes& in, int mode) {
    TPpmCodec codec;
    return Compress(codec, in, mode);
}

// Decompresses with the given capacity; the result is cut to the reported size (empty for 0).
Bytes Decompress(TPpmCodec& codec, const Bytes& stream, size_t capacity) {
    Bytes out(capacity);
    const int32_t n = codec.Decompress(stream.data(), int32_t(stream.size()), out.data(), int32_t(out.size()));
    EXPECT_GE(n, 0);
    EXPECT_LE(size_t(n), capacity);
    out.resize(size_t(n));
    return out;
}

Bytes Decompress(const Bytes& stream, size_t capacity) {
    TPpmCodec codec;
    return Decompress(codec, stream, capacity);
}

}  // namespace

TEST(PpmCodec, HeaderWordsOfMode1AndMode9) {
    EXPECT_EQ(PpmHeaderWord(2, 2), 0x00006011u);
    EXPECT_EQ(PpmHeaderWord(16, 100), 0x0000663Fu);
    const Bytes mode1 = Compress(Bytes{'A'}, 1);
    const Bytes mode9 = Compress(Bytes{'A'}, 9);
    ASSERT_GT(mode1.size(), 4u);
    ASSERT_GT(mode9.size(), 4u);
    EXPECT_EQ(Bytes(mode1.begin(), mode1.begin() + 4), (Bytes{0x11, 0x60, 0x00, 0x00}));
    EXPECT_EQ(Bytes(mode9.begin(), mode9.begin() + 4), (Bytes{0x3F, 0x66, 0x00, 0x00}));
}

TEST(PpmCodec, OneByteRoundTripsAtEveryMode) {
    for (int mode = 1; mode <= 9; ++mode) {
        for (uint8_t b : {uint8_t(0x00), uint8_t('A'), uint8_t(0xFF)}) {
            const Bytes stream = Compress(Bytes{b}, mode);
            ASSERT_GT(stream.size(), 4u) << "mode " << mode;
            EXPECT_EQ(Decompress(stream, 1), Bytes{b}) << "mode " << mode;
        }
    }
}

TEST(PpmCodec, HeaderWithAnotherVariantIsRejected) {
    const Bytes text = PpmText(2000);
    const Bytes good = Compress(text, 1);
    ASSERT_EQ(Decompress(good, text.size()), text);
    for (uint32_t header : {0x00007011u, 0x00005011u, 0x00016011u, 0x80006011u, 0x00000011u}) {
        Bytes bad = good;
        for (int i = 0; i < 4; ++i) bad[size_t(i)] = uint8_t(header >> (8 * i));
        EXPECT_TRUE(Decompress(bad, text.size()).empty()) << std::hex << header;
    }
    EXPECT_TRUE(Decompress(Bytes{0x11, 0x60, 0x00}, 10).empty());  // shorter than a header
}

TEST(PpmCodec, OutputCapacityBelowTheRealSizeGivesZero) {
    const Bytes text = PpmText(5000);
    const Bytes stream = Compress(text, 6);
    TPpmCodec codec;
    EXPECT_TRUE(Decompress(codec, stream, text.size() - 1).empty());
    EXPECT_TRUE(Decompress(codec, stream, 0).empty());
    EXPECT_EQ(Decompress(codec, stream, text.size()), text);
    EXPECT_EQ(Decompress(codec, stream, text.size() + 100), text);

    // The compressor gives up in the same way when its stream does not fit.
    Bytes out(stream.size() - 1);
    EXPECT_EQ(codec.Compress(text.data(), int32_t(text.size()), out.data(), int32_t(out.size()), 25, 8), 0);
    out.resize(stream.size());
    EXPECT_EQ(codec.Compress(text.data(), int32_t(text.size()), out.data(), int32_t(out.size()), 25, 8),
              int32_t(stream.size()));
    EXPECT_EQ(out, stream);
}

TEST(PpmCodec, ParametersOutsideTheFormatAreRefused) {
    const Bytes text = PpmText(100);
    Bytes out(200);
    TPpmCodec codec;
    for (auto [memoryMB, order] : {std::pair{2, 1}, {2, 17}, {0, 4}, {257, 4}})
        EXPECT_EQ(codec.Compress(text.data(), 100, out.data(), 200, memoryMB, order), 0) << memoryMB << "/" << order;
    EXPECT_EQ(codec.Compress(text.data(), 100, out.data(), 3, 2, 2), 0);
}

// 128 KiB of the low bytes of std::mt19937 seeded with 1 fill the 2 MiB arena of mode 1 part way through;
// both sides must restart the model at the same symbol.
TEST(PpmCodec, ModelRestartInTheMiddleOfABlock) {
    const Bytes input = PpmRandom(128 * 1024, 1);
    TPpmCodec encoder;
    const Bytes stream = Compress(encoder, input, 1);
    ASSERT_FALSE(stream.empty());
    EXPECT_GE(encoder.Restarts(), 1u);
    TPpmCodec decoder;
    EXPECT_EQ(Decompress(decoder, stream, input.size()), input);
    EXPECT_EQ(decoder.Restarts(), encoder.Restarts());
}

TEST(PpmCodec, ReusedCodecGivesTheSameStreamsAsAFreshOne) {
    const Bytes random = PpmRandom(128 * 1024, 2);  // dirties the whole arena and restarts
    const Bytes text = PpmText(40000, 3);
    TPpmCodec codec;
    ASSERT_FALSE(Compress(codec, random, 1).empty());
    const Bytes stream = Compress(codec, text, 1);
    EXPECT_EQ(stream, Compress(text, 1));
    ASSERT_FALSE(Decompress(codec, Compress(random, 1), random.size()).empty());
    EXPECT_EQ(Decompress(codec, stream, text.size()), text);
}

// Between items a codec keeps a small written extent (cleared by the next call) and gives a large one back
// to the system (zero pages again): either way the next streams are those of a fresh codec, at the same
// mode and at another.
TEST(PpmCodec, TrimmedCodecGivesTheSameStreamsAsAFreshOne) {
    const Bytes random = PpmRandom(128 * 1024, 2);  // writes all of the 2 MiB arena of mode 1
    const Bytes text = PpmText(40000, 3);
    const Bytes fresh1 = Compress(text, 1);
    const Bytes fresh6 = Compress(text, 6);
    for (uint32_t keep : {0u, 1u << 20, 64u << 20}) {
        SCOPED_TRACE(keep);
        TPpmCodec codec;
        ASSERT_FALSE(Compress(codec, random, 1).empty());
        codec.Trim(keep);
        EXPECT_EQ(Compress(codec, text, 1), fresh1);
        codec.Trim(keep);
        EXPECT_EQ(Compress(codec, text, 6), fresh6);
        codec.Trim(keep);
        EXPECT_EQ(Decompress(codec, fresh1, text.size()), text);
        codec.Trim(keep);
        ASSERT_FALSE(Compress(codec, random, 1).empty());
        codec.Trim(keep);
        EXPECT_EQ(Decompress(codec, fresh1, text.size()), text);
    }
}

TEST(PpmCodec, TwoCodecsRunAtTheSameTime) {
    const Bytes a = PpmText(300000, 4);
    const Bytes b = PpmBinary(300000, 5);
    const Bytes expectA = Compress(a, 6);
    const Bytes expectB = Compress(b, 3);
    Bytes gotA, gotB, backA, backB;
    std::thread ta([&] {
        gotA = Compress(a, 6);
        backA = Decompress(gotA, a.size());
    });
    std::thread tb([&] {
        gotB = Compress(b, 3);
        backB = Decompress(gotB, b.size());
    });
    ta.join();
    tb.join();
    EXPECT_EQ(gotA, expectA);
    EXPECT_EQ(gotB, expectB);
    EXPECT_EQ(backA, a);
    EXPECT_EQ(backB, b);
}

// Damaged streams end with 0 or wrong bytes, never outside the output (the sanitizer build checks the rest).
TEST(PpmCodec, HostileStreamsStayInsideTheirBounds) {
    const Bytes text = PpmText(20000, 6);
    const Bytes stream = Compress(text, 9);
    TPpmCodec codec;
    std::mt19937 rng(9);
    for (size_t cut : {size_t(4), size_t(5), stream.size() / 2, stream.size() - 1})
        Decompress(codec, Bytes(stream.begin(), stream.begin() + std::ptrdiff_t(cut)), text.size());
    for (int i = 0; i < 40; ++i) {
        Bytes bad = stream;
        bad[4 + rng() % (bad.size() - 4)] ^= uint8_t(1 + rng() % 255);
        Decompress(codec, bad, text.size());
    }
    // Largest order and memory the header can name, with bodies of constant and random bytes.
    for (uint32_t header : {0x00006FFFu, 0x00006FF0u, 0x0000600Fu}) {
        for (const Bytes& body : {Bytes(64, 0x00), Bytes(64, 0xFF), PpmRandom(4096, header)}) {
            Bytes s = body;
            for (int k = 3; k >= 0; --k) s.insert(s.begin(), uint8_t(header >> (8 * k)));
            Decompress(codec, s, 1 << 16);
        }
    }
    // Order 1 is not a model order of this format.
    EXPECT_TRUE(Decompress(Bytes{0x10, 0x60, 0x00, 0x00, 1, 2, 3, 4}, 100).empty());
}
