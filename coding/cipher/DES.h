// DES (FIPS 46-3) with one 8-byte key, and the DES core that the triple-DES classes build on.
#pragma once
#include "coding/cipher/Cipher.h"

namespace sorvel {

class TCipher_1DES : public TCipher {
public:
    TCipher_1DES() : TCipher(CipherContext()) {}
    static constexpr TCipherContext CipherContext() { return {8, 8, 256}; }
    const char* ClassName() const override { return "TCipher_1DES"; }

    void EncryptBlock(uint8_t* Block) const override;
    void DecryptBlock(uint8_t* Block) const override;

protected:
    explicit TCipher_1DES(const TCipherContext& Info) : TCipher(Info) {}
    void SetupKey(const uint8_t* Key, int32_t Size) override;

    static constexpr int kScheduleWords = 32;  // 16 rounds, two words of four 6-bit subkey groups each
    // Encryption and decryption schedules of one 8-byte key (parity bits ignored).
    static void MakeSchedules(const uint8_t* Key8, uint32_t* Encrypt, uint32_t* Decrypt);
    // One DES operation on a block held as two big-endian words; the schedule decides the direction.
    static void Crypt(const uint32_t* Schedule, uint32_t& Hi, uint32_t& Lo);
    // The same without the permutations at both ends, for chaining DES operations inside one block.
    static void InitialPermutation(uint32_t& Hi, uint32_t& Lo);
    static void FinalPermutation(uint32_t& Hi, uint32_t& Lo);
    static void Rounds(const uint32_t* Schedule, uint32_t& L, uint32_t& R);
};

}  // namespace sorvel
