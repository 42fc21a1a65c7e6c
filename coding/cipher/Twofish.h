// Twofish (AES candidate, 1998) with two rules of this format: keys select the 128/192/256-bit schedule by
// length (zero-padded), and the odd round subkey is ROL(A + (B shr 1), 9) instead of ROL(A + 2B, 9).
#pragma once
#include "coding/cipher/Cipher.h"

namespace sorvel {

class TCipher_Twofish : public TCipher {
public:
    TCipher_Twofish() : TCipher(CipherContext()) {}
    static constexpr TCipherContext CipherContext() { return {16, 32, 4256}; }
    const char* ClassName() const override { return "TCipher_Twofish"; }

    void EncryptBlock(uint8_t* Block) const override;
    void DecryptBlock(uint8_t* Block) const override;

protected:
    void SetupKey(const uint8_t* Key, int32_t Size) override;

private:
    // Context: the 40 round subkeys, then four key-dependent tables (S-box chain times MDS column).
    static constexpr int kTableOffset = 40;
    uint32_t G(uint32_t X) const;
};

}  // namespace sorvel
