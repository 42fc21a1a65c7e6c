/*
 * Drives the PPM codec through the generic CompressBuffer and DecompressBuffer dispatch with
 * caPPM: round trips at modes 1 to 9, a fixed block for mode 1, and the rules for the size
 * argument. DecompressBuffer takes the size as the output capacity and writes back the decoded
 * length. On failure these tests expect that length set to 0 and the output emptied, and a damaged
 * block must not reserve what it only claims.
 */
#include <gtest/gtest.h>

#include "coding/Compression.h"
#include "coding/PpmTestInputs.h"

using namespace sorvel;
using namespace sorvel::testing;

TEST(PpmBlock, RoundTripThroughTheDispatchAtModes1To9) {
    const Bytes text = PpmText(200000, 11);
    for (uint8_t mode = 1; mode <= 9; ++mode) {
        Bytes block;
        ASSERT_TRUE(CompressBuffer(caPPM, mode, text.data(), int32_t(text.size()), block)) << int(mode);
        // The header names the mode's order and memory from the shared table.
        const uint32_t header = uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16 |
                                uint32_t(block[3]) << 24;
        // For mode 1, order 2 and 2 MB give 1 | 1 << 4 | 0x6000 = 0x6011, stored little-endian as
        // 0x11 0x60 0x00 0x00.
        EXPECT_EQ(header, uint32_t(PpmMaxOrderByMode[mode] - 1) | uint32_t(PpmMemoryByMode[mode] - 1) << 4 | 0x6000u);
        // The dispatch's per-mode tables and kPpmModes must name the same order and memory for
        // every mode.
        EXPECT_EQ(PpmMaxOrderByMode[mode], kPpmModes[mode].Order);
        EXPECT_EQ(PpmMemoryByMode[mode], kPpmModes[mode].MemoryMB);
        Bytes back;
        int32_t size = int32_t(text.size());
        ASSERT_TRUE(DecompressBuffer(caPPM, block.data(), int32_t(block.size()), back, size)) << int(mode);
        EXPECT_EQ(size, int32_t(text.size()));
        EXPECT_EQ(back, text);
    }
}

TEST(PpmBlock, KnownAnswerOfMode1ThroughTheDispatch) {
    const Bytes pattern = {0x30, 0x44, 0xED, 0x6E, 0x45, 0xA4, 0x96, 0xF5, 0xF6, 0x35, 0xA2,
                           0xEB, 0x3D, 0x1A, 0x5D, 0xD6, 0xCB, 0x1D, 0x09, 0x82, 0x2D, 0xBD,
                           0xF5, 0x60, 0xC2, 0xB8, 0x58, 0xA1, 0x91, 0xF9, 0x81, 0xB1};
    Bytes block;
    ASSERT_TRUE(CompressBuffer(caPPM, 1, pattern.data(), int32_t(pattern.size()), block));
    // The block opens with the mode 1 header 0x11 0x60 0x00 0x00 and equals the PatternMode1
    // stream pinned in the known-answer tests.
    EXPECT_EQ(block, (Bytes{0x11, 0x60, 0x00, 0x00, 0x50, 0x3C, 0x54, 0x09, 0x8D, 0x62, 0xCC, 0xC4, 0xA4, 0x62,
                            0xEA, 0xB9, 0x5F, 0x5F, 0x8D, 0xFC, 0x0C, 0x93, 0x1C, 0x3B, 0xC0, 0x56, 0x1C, 0x30,
                            0x38, 0x93, 0xAC, 0xF2, 0x85, 0x1A, 0xAA, 0x8E, 0x2E, 0xE0, 0xF3, 0x80, 0x00}));
}

// The expected size is the output capacity: a block that decodes to more fails, as does a foreign header.
TEST(PpmBlock, ExpectedSizeBoundsTheOutput) {
    const Bytes text = PpmText(30000, 12);
    Bytes block;
    ASSERT_TRUE(CompressBuffer(caPPM, 6, text.data(), int32_t(text.size()), block));
    // Starts non-empty, so each failure below must clear it.
    Bytes back{1, 2, 3};
    // All three capacities lie below the real size of 30000 bytes, down to zero.
    for (int32_t expected : {int32_t(text.size()) - 1, 1, 0}) {
        int32_t size = expected;
        EXPECT_FALSE(DecompressBuffer(caPPM, block.data(), int32_t(block.size()), back, size)) << expected;
        EXPECT_EQ(size, 0);
        EXPECT_TRUE(back.empty());
    }
    // A larger expected size still gives the block's own size.
    int32_t size = int32_t(text.size()) + 1000;
    ASSERT_TRUE(DecompressBuffer(caPPM, block.data(), int32_t(block.size()), back, size));
    EXPECT_EQ(back, text);

    Bytes foreign = block;
    // Byte 1 holds header bits 8 to 15, so this puts 7 in the top nibble, where the dispatch
    // writes 6.
    foreign[1] = 0x70;  // variant 7
    size = int32_t(text.size());
    EXPECT_FALSE(DecompressBuffer(caPPM, foreign.data(), int32_t(foreign.size()), back, size));
    EXPECT_TRUE(back.empty());
}

// A damaged block that claims a huge size allocates only what it really decodes.
TEST(PpmBlock, HugeExpectedSizeOfADamagedBlockStaysCheap) {
    const Bytes text = PpmText(30000, 13);
    Bytes block;
    ASSERT_TRUE(CompressBuffer(caPPM, 1, text.data(), int32_t(text.size()), block));
    // Halving the block leaves a stream that ends early; the result of the call is ignored below,
    // since only the reported size matters.
    block.resize(block.size() / 2);
    Bytes back;
    // The largest int32_t, as the claimed size of the damaged block.
    int32_t size = 0x7FFFFFFF;
    DecompressBuffer(caPPM, block.data(), int32_t(block.size()), back, size);
    // Even on failure the size written back equals the bytes returned, and those stay under 16
    // MiB.
    EXPECT_EQ(size_t(size), back.size());
    EXPECT_LT(back.size(), size_t(1) << 24);
}
