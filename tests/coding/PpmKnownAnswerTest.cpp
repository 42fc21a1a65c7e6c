/*
 * Pins the PPM codec's exact output: short inputs against their full streams, long ones against
 * stream size and SHA-256. Each case is checked both ways, compressing the input to the stream and
 * decompressing the stream back to the input. The short cases call PpmCompress and PpmDecompress
 * with order and memory given directly. The long ones go through TPpmCodec at a mode from
 * kPpmModes and also compare the restart counts of encoder and decoder.
 */
#include <gtest/gtest.h>

#include <vector>

#include "coding/PpmTestInputs.h"
#include "coding/Sha256.h"
#include "coding/ppm/PpmCodec.h"

using namespace sorvel;

namespace {

using Bytes = std::vector<uint8_t>;

// The 32-byte test pattern shared with the cipher vectors.
const Bytes kPattern = {0x30, 0x44, 0xED, 0x6E, 0x45, 0xA4, 0x96, 0xF5, 0xF6, 0x35, 0xA2, 0xEB, 0x3D, 0x1A, 0x5D, 0xD6,
                        0xCB, 0x1D, 0x09, 0x82, 0x2D, 0xBD, 0xF5, 0x60, 0xC2, 0xB8, 0x58, 0xA1, 0x91, 0xF9, 0x81, 0xB1};

// Concatenates times copies of b; zero or fewer gives an empty vector, and 8 copies of the 32-byte
// pattern give 256 bytes.
Bytes Repeat(const Bytes& b, int times) {
    Bytes r;
    for (int i = 0; i < times; ++i) r.insert(r.end(), b.begin(), b.end());
    return r;
}

// One exact case: Order and MemoryMB are passed raw rather than through a mode, and Stream
// includes the 4-byte header.
struct TKnownAnswer {
    const char* Name;
    Bytes Input;
    int Order;
    int MemoryMB;
    Bytes Stream;
};

class PpmKnownAnswer : public ::testing::TestWithParam<TKnownAnswer> {};

// Capacity is the input size plus a twentieth plus 50: 83 bytes for the 32-byte pattern, 1100 for
// the 1000 zeros. PpmCompress takes memory before order, the reverse of this helper. The stream is
// cut to the reported length, so a 0 return gives an empty result that fails the comparison.
Bytes Compress(const Bytes& in, int order, int memoryMB) {
    Bytes out(in.size() + in.size() / 20 + 50);
    int32_t n = PpmCompress(in.data(), int32_t(in.size()), out.data(), int32_t(out.size()), memoryMB, order);
    out.resize(size_t(n));
    return out;
}

}  // namespace

TEST_P(PpmKnownAnswer, CompressesToTheStream) {
    const TKnownAnswer& ka = GetParam();
    EXPECT_EQ(Compress(ka.Input, ka.Order, ka.MemoryMB), ka.Stream);
}

TEST_P(PpmKnownAnswer, DecompressesToTheInput) {
    const TKnownAnswer& ka = GetParam();
    // The buffer is exactly the input's size, and the returned count must equal it.
    Bytes out(ka.Input.size());
    int32_t n = PpmDecompress(ka.Stream.data(), int32_t(ka.Stream.size()), out.data(), int32_t(out.size()));
    ASSERT_EQ(n, int32_t(ka.Input.size()));
    EXPECT_EQ(out, ka.Input);
}

// Each Name becomes the test's suffix. Headers follow the layout checked in the block tests: order
// 8 and 25 MB give 7 | 24 << 4 | 0x6000 = 0x6187, written 0x87 0x61, and order 16 and 100 MB give
// 0x663F.
INSTANTIATE_TEST_SUITE_P(
    Streams, PpmKnownAnswer,
    ::testing::Values(
        TKnownAnswer{"PatternMode1", kPattern, 2, 2,
                     {0x11, 0x60, 0x00, 0x00, 0x50, 0x3C, 0x54, 0x09, 0x8D, 0x62, 0xCC, 0xC4, 0xA4, 0x62,
                      0xEA, 0xB9, 0x5F, 0x5F, 0x8D, 0xFC, 0x0C, 0x93, 0x1C, 0x3B, 0xC0, 0x56, 0x1C, 0x30,
                      0x38, 0x93, 0xAC, 0xF2, 0x85, 0x1A, 0xAA, 0x8E, 0x2E, 0xE0, 0xF3, 0x80, 0x00}},
        TKnownAnswer{"PatternTimes8Mode6", Repeat(kPattern, 8), 8, 25,
                     {0x87, 0x61, 0x00, 0x00, 0x9C, 0xC2, 0xA2, 0xDF, 0x24, 0xB4, 0xE4, 0xD1, 0x69, 0xE7, 0x32, 0xD4,
                      0xB0, 0xB3, 0x56, 0x41, 0x23, 0x99, 0xCB, 0x26, 0xD9, 0x89, 0xCF, 0xC6, 0xCD, 0xF9, 0x9E, 0x4F,
                      0x50, 0xE2, 0xB3, 0xFF, 0x9C, 0x6C, 0x46, 0x15, 0x80, 0x00, 0x03, 0x45, 0x65, 0x6A, 0x4C, 0x00}},
        TKnownAnswer{"ThousandZerosMode9", Bytes(1000, 0), 16, 100,
                     {0x3F, 0x66, 0x00, 0x00, 0x03, 0x1B, 0xBE, 0x72, 0x20, 0x00}}),
    [](const ::testing::TestParamInfo<TKnownAnswer>& info) { return std::string(info.param.Name); });

// Streams too long to keep: their SHA-256. The noise at mode 1 fills the 2 MiB arena and restarts the
// model, so the arena's layout (reserve, free lists, both allocation ends) is pinned as well.
namespace {

// MinRestarts is a lower bound on the encoder's restarts, StreamSize must match exactly, and
// Sha256 is compared as text with Sha256Hex of the stream.
struct TLongStream {
    const char* Name;
    sorvel::testing::TPpmInput Kind;
    size_t Size;
    int Mode;
    uint32_t MinRestarts;
    int32_t StreamSize;
    const char* Sha256;
};

class PpmLongStream : public ::testing::TestWithParam<TLongStream> {};

}  // namespace

// The input is rebuilt from kind and size with seed 23, so every case is reproducible; encoder and
// decoder are separate fresh codecs.
TEST_P(PpmLongStream, CompressesToTheStreamAndBack) {
    using namespace sorvel::testing;
    const TLongStream& ls = GetParam();
    const Bytes input = PpmInput(ls.Kind, ls.Size, 23);
    const TPpmModeParams mode = kPpmModes[ls.Mode];
    Bytes stream(PpmCompressCapacity(input.size()));
    TPpmCodec encoder;
    const int32_t n = encoder.Compress(input.data(), int32_t(input.size()), stream.data(), int32_t(stream.size()),
                                       mode.MemoryMB, mode.Order);
    // Stops on a size mismatch before the stream is resized and hashed.
    ASSERT_EQ(n, ls.StreamSize);
    stream.resize(size_t(n));
    EXPECT_GE(encoder.Restarts(), ls.MinRestarts);
    EXPECT_EQ(sorvel::test::Sha256Hex(stream), ls.Sha256);

    Bytes output(input.size());
    TPpmCodec decoder;
    ASSERT_EQ(decoder.Decompress(stream.data(), n, output.data(), int32_t(output.size())), int32_t(input.size()));
    // The decoder must restart its model exactly as often as the encoder did.
    EXPECT_EQ(decoder.Restarts(), encoder.Restarts());
    // Comparing with == reports a mismatch without printing both large buffers.
    EXPECT_TRUE(output == input);
}

// Only NoiseMode1 requires restarts, at least 2; the same 160 KiB of noise at modes 6 and 9
// carries no lower bound.
INSTANTIATE_TEST_SUITE_P(
    Streams, PpmLongStream,
    ::testing::Values(
        TLongStream{"NoiseMode1", sorvel::testing::TPpmInput::Random, 160 * 1024, 1, 2, 167668,
                    "24c72092b07973c084a4fd609abfea2015f51d1eb6e543e6b5516bd5145aded4"},
        TLongStream{"NoiseMode6", sorvel::testing::TPpmInput::Random, 160 * 1024, 6, 0, 168650,
                    "a1afc33f829cd4a44f78fb4dd5bffb6e2bbbba3512a2b32604325bcd372b691e"},
        TLongStream{"NoiseMode9", sorvel::testing::TPpmInput::Random, 160 * 1024, 9, 0, 168650,
                    "5031427d6b31432406f1332a67eae51765bc1efe59c68130134c3207afc2accc"},
        TLongStream{"TextMode1", sorvel::testing::TPpmInput::Text, 200 * 1024, 1, 0, 40696,
                    "bb72b65989cfa6db87dc7339a1ae61a961e15d3e417900d4439f5c7d5d0e4c9f"},
        TLongStream{"TextMode6", sorvel::testing::TPpmInput::Text, 200 * 1024, 6, 0, 32878,
                    "a738e2f5ae85b63a13dc502efee84158c98081f2d00f22eec1bafa9c96724e8e"},
        TLongStream{"TextMode9", sorvel::testing::TPpmInput::Text, 200 * 1024, 9, 0, 33974,
                    "1d3dffd7b5b2f31c31c7c72f00ec916e6b6106917a70bfabaebccb1b895cf444"}),
    [](const ::testing::TestParamInfo<TLongStream>& info) { return std::string(info.param.Name); });
