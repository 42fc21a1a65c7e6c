// Square (1997): 16-byte block and key, 8 rounds over GF(2^8) modulo x^8 + x^7 + x^6 + x^5 + x^4 + x^2 + 1,
// little-endian words.
#pragma once
#include "coding/cipher/Cipher.h"

namespace sorvel {

class TCipher_Square : public TCipher {
public:
    TCipher_Square() : TCipher(CipherContext()) {}
    static constexpr TCipherContext CipherContext() { return {16, 16, 288}; }
    const char* ClassName() const override { return "TCipher_Square"; }

    void EncryptBlock(uint8_t* Block) const override;
    void DecryptBlock(uint8_t* Block) const override;

protected:
    void SetupKey(const uint8_t* Key, int32_t Size) override;

private:
    static constexpr int kDecryptOffset = 36;  // Context: 9 encryption round keys, then 9 decryption ones
};

}  // namespace sorvel
