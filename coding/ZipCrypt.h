// The traditional ZIP stream cipher (decryption side), as PKWARE's application note describes it.
#pragma once
#include <cstdint>
#include <string>

namespace sorvel {

struct TZipCryptKeys {
    uint32_t Key0 = 0, Key1 = 0, Key2 = 0;
};

void ZipCryptUpdateKeys(uint8_t B, TZipCryptKeys& Keys);
uint8_t ZipCryptDecryptByte(const TZipCryptKeys& Keys);
// Keys from the password, then the 12-byte encryption header decrypted in place.
void ZipCryptInit(const std::string& Password, TZipCryptKeys& Keys, uint8_t Header[12]);
void ZipCryptDecode(uint8_t* Buffer, int64_t Size, TZipCryptKeys& Keys);

}  // namespace sorvel
