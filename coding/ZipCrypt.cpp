/*
 * Decrypts the traditional ZIP cipher one byte at a time. Three keys are seeded from the password
 * and advanced with each plaintext byte, so bytes must be decoded in order, starting with the
 * 12-byte encryption header.
 */
#include "coding/ZipCrypt.h"

#include "coding/Crc32.h"

namespace sorvel {

void ZipCryptUpdateKeys(uint8_t B, TZipCryptKeys& Keys) {
    Keys.Key0 = CRC32Byte(B, Keys.Key0);
    Keys.Key1 = (Keys.Key1 + (Keys.Key0 & 0xFF)) * 134775813u + 1;
    Keys.Key2 = CRC32Byte(uint8_t(Keys.Key1 >> 24), Keys.Key2);
}

uint8_t ZipCryptDecryptByte(const TZipCryptKeys& Keys) {
    const uint32_t t = (Keys.Key2 | 2) & 0xFFFF;  // only the low 16 bits reach the result byte
    return uint8_t((t * (t ^ 1)) >> 8);
}

void ZipCryptInit(const std::string& Password, TZipCryptKeys& Keys, uint8_t Header[12]) {
    Keys = {0x12345678u, 0x23456789u, 0x34567890u};
    for (char c : Password) ZipCryptUpdateKeys(uint8_t(c), Keys);
    // Decoding the header advances the keys, which leaves them ready for the entry's data that
    // follows.
    ZipCryptDecode(Header, 12, Keys);
}

void ZipCryptDecode(uint8_t* Buffer, int64_t Size, TZipCryptKeys& Keys) {
    if (!Buffer) return;
    for (int64_t i = 0; i < Size; ++i) {
        const uint8_t p = Buffer[i] ^ ZipCryptDecryptByte(Keys);
        ZipCryptUpdateKeys(p, Keys);
        Buffer[i] = p;
    }
}

}  // namespace sorvel
