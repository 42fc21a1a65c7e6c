// Blowfish as published in 1993: 64-bit block in big-endian halves, keys of 1 to 56 bytes.
#pragma once
#include "coding/cipher/Cipher.h"

namespace sorvel {

class TCipher_Blowfish : public TCipher {
public:
    TCipher_Blowfish() : TCipher(CipherContext()) {}
    static constexpr TCipherContext CipherContext() { return {8, 56, 4168}; }
    const char* ClassName() const override { return "TCipher_Blowfish"; }

    void EncryptBlock(uint8_t* Block) const override;
    void DecryptBlock(uint8_t* Block) const override;

protected:
    void SetupKey(const uint8_t* Key, int32_t Size) override;

private:
    static constexpr int kPOffset = 4 * 256;  // Context: the four S-boxes, then the 18-word P-array
    void Encipher(uint32_t& L, uint32_t& R) const;
};

}  // namespace sorvel
