#include <gtest/gtest.h>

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
