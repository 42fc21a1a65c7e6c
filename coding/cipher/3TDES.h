// Triple DES over a 24-byte block: three DES lanes that exchange bytes 4..7 and 8..11 between the steps.
#pragma once
#include "coding/cipher/3DES.h"

namespace sorvel {

class TCipher_3TDES : public TCipher_3DES {
public:
    TCipher_3TDES() : TCipher_3DES(CipherContext()) {}
    static constexpr TCipherContext CipherContext() { return {24, 24, 768}; }
    const char* ClassName() const override { return "TCipher_3TDES"; }

    void EncryptBlock(uint8_t* Block) const override;
    void DecryptBlock(uint8_t* Block) const override;
};

}  // namespace sorvel
