// Triple DES in EDE form with three independent 8-byte keys; a short key leaves K3 zero (not K1).
#pragma once
#include "coding/cipher/DES.h"

namespace sorvel {

class TCipher_3DES : public TCipher_1DES {
public:
    TCipher_3DES() : TCipher_1DES(CipherContext()) {}
    static constexpr TCipherContext CipherContext() { return {8, 24, 768}; }
    const char* ClassName() const override { return "TCipher_3DES"; }

    void EncryptBlock(uint8_t* Block) const override;
    void DecryptBlock(uint8_t* Block) const override;

protected:
    explicit TCipher_3DES(const TCipherContext& Info) : TCipher_1DES(Info) {}
    void SetupKey(const uint8_t* Key, int32_t Size) override;

    // Context: six schedules in the order E(K1), D(K2), E(K3), D(K3), E(K2), D(K1).
    const uint32_t* Schedule(int Index) const { return ContextWords() + Index * kScheduleWords; }
};

}  // namespace sorvel
