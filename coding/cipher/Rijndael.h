// Rijndael with a 128-bit block: the AES rounds of FIPS-197. Keys up to 24 bytes expand as in FIPS-197;
// 32-byte keys use this format's own expansion, so they do not give AES-256 results. The rounds run on
// the processor's AES instructions when it has them, else on lookup tables; both give the same bytes.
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
    // Whether the AES instructions are used: true by default when the processor has them; false forces
    // the table path (the tests run the known answers on both).
    bool Hardware() const { return m_hardware; }
    void SetHardware(bool Use) { m_hardware = Use && HardwareAvailable(); }
    static bool HardwareAvailable();
    // Encryption round key Index (0..Rounds) in FIPS-197 byte order.
    std::array<uint8_t, 16> RoundKey(int Index) const;

protected:
    void SetupKey(const uint8_t* Key, int32_t Size) override;
    void EncryptChain(const uint8_t* Source, uint8_t* Dest, size_t Count, uint8_t* F) override;
    void DecryptChain(const uint8_t* Source, uint8_t* Dest, size_t Count, uint8_t* F) override;

private:
    // Context: 15 encryption round keys of 16 bytes in FIPS-197 byte order (the form the AES instructions
    // take), then 15 decryption round keys of the equivalent inverse cipher.
    static constexpr size_t kDecryptOffset = 240;
    const uint8_t* EncKeys() const { return reinterpret_cast<const uint8_t*>(ContextWords()); }
    const uint8_t* DecKeys() const { return EncKeys() + kDecryptOffset; }
    int m_rounds = 10;
    bool m_hardware = HardwareAvailable();
};

}  // namespace sorvel
