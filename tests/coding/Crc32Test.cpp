#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coding/Crc32.h"

using namespace sorvel;

TEST(Crc32, CheckValueAndRawUpdate) {
    const char digits[] = "123456789";
    EXPECT_EQ(~CalcCRC32(0xFFFFFFFFu, digits, 9), 0xCBF43926u);
    uint32_t crc = 0xFFFFFFFFu;
    UpdateCRC32(digits, 4, crc);
    UpdateCRC32(digits + 4, 5, crc);
    EXPECT_EQ(~crc, 0xCBF43926u);
    EXPECT_EQ(CalcCRC32(0x1234u, nullptr, 5), 0x1234u);
    EXPECT_EQ(CalcCRC32(0x1234u, digits, 0), 0x1234u);
    uint32_t byByte = 0xFFFFFFFFu;
    for (char c : std::string(digits)) byByte = CRC32Byte(uint8_t(c), byByte);
    EXPECT_EQ(~byByte, 0xCBF43926u);
}

// The folding routine agrees with the table update for every start value, length and alignment that
// matters to its vector paths (short tails, exact multiples of the fold width, misaligned starts).
TEST(Crc32, FastRoutineAgreesWithTheTable) {
    std::vector<uint8_t> data(70000);
    uint32_t x = 0x9E3779B9u;
    for (auto& b : data) b = uint8_t((x = x * 1664525u + 1013904223u) >> 24);
    for (uint32_t start : {0xFFFFFFFFu, 0u, 0x12345678u})
        for (size_t offset : {0, 1, 7, 16, 63})
            for (size_t n : {1, 3, 15, 16, 17, 63, 64, 65, 255, 256, 257, 1000, 4096, 65537}) {
                SCOPED_TRACE(testing::Message() << start << "/" << offset << "/" << n);
                EXPECT_EQ(CalcCRC32(start, data.data() + offset, int64_t(n)),
                          CalcCRC32Table(start, data.data() + offset, int64_t(n)));
            }
}
