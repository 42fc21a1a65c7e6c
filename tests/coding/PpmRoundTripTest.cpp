/*
 * Runs a parameterised round trip through TPpmCodec for each of the nine modes crossed with four
 * input kinds, 36 cases in all. Each case makes a 48 KiB deterministic input, compresses it with
 * the mode's memory and order from kPpmModes into a buffer sized by PpmCompressCapacity, then
 * decompresses it with the same codec object and compares the result byte for byte. Every input
 * kind but random bytes must also shrink to under half its size.
 */
#include <gtest/gtest.h>

#include "coding/PpmTestInputs.h"
#include "coding/ppm/PpmCodec.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// One test parameter: a mode number from 1 to 9 and the kind of input to feed it.
struct TCase {
    int Mode;
    TPpmInput Kind;
};

class PpmRoundTrip : public ::testing::TestWithParam<TCase> {};

// Mode-major order, four kinds per mode, so 9 × 4 = 36 cases, named from Mode1Text to Mode9Random.
std::vector<TCase> AllCases() {
    std::vector<TCase> cases;
    for (int mode = 1; mode <= 9; ++mode)
        for (TPpmInput kind : {TPpmInput::Text, TPpmInput::Binary, TPpmInput::Zeros, TPpmInput::Random})
            cases.push_back({mode, kind});
    return cases;
}

}  // namespace

// A representative slice of each mode's block; the full block sizes run in the large suite.
TEST_P(PpmRoundTrip, SliceOfABlockComesBackExactly) {
    const TCase& c = GetParam();
    // The mode number is also the seed, so each mode compresses a different sample of the same
    // kind.
    const Bytes input = PpmInput(c.Kind, 48 * 1024, uint32_t(c.Mode));
    Bytes stream(PpmCompressCapacity(input.size()));
    TPpmCodec codec;
    const int32_t n = codec.Compress(input.data(), int32_t(input.size()), stream.data(), int32_t(stream.size()),
                                     kPpmModes[c.Mode].MemoryMB, kPpmModes[c.Mode].Order);
    // More than four bytes of output is required before anything is decompressed, so a failing or
    // tiny return ends the case here.
    ASSERT_GT(n, 4);
    // Random bytes give the model nothing to predict and are left out of the ratio check; the
    // others must come in under half, e.g. 49152 input bytes must give fewer than 24576.
    if (c.Kind != TPpmInput::Random) {
        EXPECT_LT(size_t(n), input.size() / 2);
    }
    Bytes back(input.size());
    // Decompress must report exactly the original length, not merely fill the buffer.
    ASSERT_EQ(codec.Decompress(stream.data(), n, back.data(), int32_t(back.size())), int32_t(input.size()));
    EXPECT_EQ(back, input);
}

INSTANTIATE_TEST_SUITE_P(EveryModeAndInput, PpmRoundTrip, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<TCase>& info) {
                             // Builds names such as "Mode3Binary" from the mode number and
                             // PpmInputName.
                             return "Mode" + std::to_string(info.param.Mode) + PpmInputName(info.param.Kind);
                         });
