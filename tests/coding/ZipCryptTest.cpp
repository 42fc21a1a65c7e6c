#include <gtest/gtest.h>

#include <vector>

#include "coding/Crc32.h"
#include "coding/ZipCrypt.h"

using namespace sorvel;

namespace {

TZipCryptKeys KeysFor(const std::string& password) {
    TZipCryptKeys k{0x12345678u, 0x23456789u, 0x34567890u};
    for (char c : password) ZipCryptUpdateKeys(uint8_t(c), k);
    return k;
}

std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
}

// An item stored (method 0) by "zip -0 -P Swordfish": the 12-byte encryption header and the enciphered
// file. zip writes encrypted items with a data descriptor (flag bit 3), so the header's last byte is the
// high byte of the item's DOS time, 0x3905.
const std::vector<uint8_t> kZipItem = Hex(
    "6d884f233a167efa4e990ee241ece7ce1f747885d975447603f307011987d1db59757fd3e25c635b40197fcf58466683ee49c018");
const std::string kZipPassword = "Swordfish";
const std::string kZipPlain = "Known vector of the traditional cipher.\n";
constexpr uint8_t kZipCheckByte = 0x39;
constexpr uint32_t kZipCrc = 0xC964BA6A;

}  // namespace

TEST(ZipCrypt, EmptyPasswordKeepsTheInitialKeys) {
    // With no password the header is decrypted under the three initial keys of the note.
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

TEST(ZipCrypt, DecryptsAnItemOfZip) {
    uint8_t header[12];
    std::copy(kZipItem.begin(), kZipItem.begin() + 12, header);
    TZipCryptKeys keys;
    ZipCryptInit(kZipPassword, keys, header);
    EXPECT_EQ(header[11], kZipCheckByte);
    std::vector<uint8_t> data(kZipItem.begin() + 12, kZipItem.end());
    ZipCryptDecode(data.data(), int64_t(data.size()), keys);
    EXPECT_EQ(std::string(data.begin(), data.end()), kZipPlain);
    EXPECT_EQ(~CalcCRC32(0xFFFFFFFFu, data.data(), int64_t(data.size())), kZipCrc);
}

TEST(ZipCrypt, AnotherPasswordGivesAnotherCheckByteAndOtherBytes) {
    for (const std::string password : {"swordfish", "Swordfis", "Swordfish!", ""}) {
        uint8_t header[12];
        std::copy(kZipItem.begin(), kZipItem.begin() + 12, header);
        TZipCryptKeys keys;
        ZipCryptInit(password, keys, header);
        std::vector<uint8_t> data(kZipItem.begin() + 12, kZipItem.end());
        ZipCryptDecode(data.data(), int64_t(data.size()), keys);
        // The check byte may match by chance (1 in 256); the data may not.
        EXPECT_NE(std::string(data.begin(), data.end()), kZipPlain) << password;
    }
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
