#include <gtest/gtest.h>

#include <vector>

#include "coding/Crc32.h"
#include "coding/ZipCrypt.h"

using namespace sorvel;

namespace {

// The encrypting direction, which the system never needs: c = p xor keystream, keys advanced by p.
void Encode(std::vector<uint8_t>& data, TZipCryptKeys& keys) {
    for (uint8_t& b : data) {
        const uint8_t p = b;
        b = p ^ ZipCryptDecryptByte(keys);
        ZipCryptUpdateKeys(p, keys);
    }
}

TZipCryptKeys KeysFor(const std::string& password) {
    TZipCryptKeys k{0x12345678u, 0x23456789u, 0x34567890u};
    for (char c : password) ZipCryptUpdateKeys(uint8_t(c), k);
    return k;
}

}  // namespace

TEST(ZipCrypt, EmptyPasswordKeepsTheInitialKeys) {
    uint8_t header[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0xAB, 0xCD};
    uint8_t expected[12];
    std::copy(header, header + 12, expected);
    TZipCryptKeys initial{0x12345678u, 0x23456789u, 0x34567890u};
    ZipCryptDecode(expected, 12, initial);
    TZipCryptKeys keys;
    ZipCryptInit("", keys, header);
    EXPECT_TRUE(std::equal(header, header + 12, expected));
    EXPECT_EQ(keys.Key0, initial.Key0);
    EXPECT_EQ(keys.Key1, initial.Key1);
    EXPECT_EQ(keys.Key2, initial.Key2);
}

TEST(ZipCrypt, HeaderCheckByteAndDataDecrypt) {
    const std::string text = "traditional ZIP encryption, decrypted with the keys carried on from the header";
    const std::vector<uint8_t> plain(text.begin(), text.end());
    const uint32_t crc = ~CalcCRC32(0xFFFFFFFFu, plain.data(), int64_t(plain.size()));
    std::vector<uint8_t> stream = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB,
                                   uint8_t(crc >> 24)};
    stream.insert(stream.end(), plain.begin(), plain.end());
    TZipCryptKeys enc = KeysFor("Secret!");
    Encode(stream, enc);

    uint8_t header[12];
    std::copy(stream.begin(), stream.begin() + 12, header);
    TZipCryptKeys keys;
    ZipCryptInit("Secret!", keys, header);
    EXPECT_EQ(header[11], uint8_t(crc >> 24));
    std::vector<uint8_t> data(stream.begin() + 12, stream.end());
    ZipCryptDecode(data.data(), int64_t(data.size()), keys);
    EXPECT_EQ(data, plain);

    std::copy(stream.begin(), stream.begin() + 12, header);
    ZipCryptInit("secret!", keys, header);
    EXPECT_NE(header[11], uint8_t(crc >> 24));  // the caller's check refuses this password
}

TEST(ZipCrypt, DecodeInPiecesEqualsOneCall) {
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    std::vector<uint8_t> whole = data, pieces = data;
    TZipCryptKeys a = KeysFor("pw"), b = KeysFor("pw");
    ZipCryptDecode(whole.data(), int64_t(whole.size()), a);
    ZipCryptDecode(pieces.data(), 100, b);
    ZipCryptDecode(pieces.data() + 100, 0, b);
    ZipCryptDecode(pieces.data() + 100, 200, b);
    EXPECT_EQ(whole, pieces);
}
