// Rijndael with a 128-bit block: the AES rounds of FIPS-197. Keys up to 24 bytes expand as in FIPS-197;
// 32-byte keys use this format's own expansion, so they do not give AES-256 results.
#pragma once
#include <array>

#include "coding/cipher/Cipher.h"

namespace sorvel {

class TCipher_Rijndael : public TCipher {
public:
    TCipher_Rijndael() : TCipher(CipherContext()) {}
    static constexpr TCipherContext CipherContext() { return {16, 32, 480}; }
    const char* ClassName() const override { return "TCipher_Rijndael"; }

    void EncryptBlock(uint8_t* Block) const override;
    void DecryptBlock(uint8_t* Block) const override;

    int Rounds() const { return m_rounds; }
    // Encryption round key Index (0..Rounds) in FIPS-197 byte order.
    std::array<uint8_t, 16> RoundKey(int Index) const;

protected:
    void SetupKey(const uint8_t* Key, int32_t Size) override;

private:
    // Context: 60 encryption round-key words, then 60 decryption words (through InvMixColumns).
    static constexpr int kDecryptOffset = 60;
    int m_rounds = 10;
};

}  // namespace sorvel
