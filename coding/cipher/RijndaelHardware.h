// The Rijndael rounds on the processor's AES instructions. They take any round keys, so the format's
// own 32-byte key expansion runs on them as well as the FIPS-197 one. Round keys are 16-byte blocks in
// FIPS-197 byte order; decryption keys are those of the equivalent inverse cipher.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sorvel::rijndael_hw {

// True when the processor has the AES instructions (asked once; a fact of the machine).
bool Available();

void EncryptBlock(const uint8_t* EncKeys, int Rounds, uint8_t* Block);
void DecryptBlock(const uint8_t* DecKeys, int Rounds, uint8_t* Block);
// The chaining mode of TCipher over Count whole blocks; Source and Dest may be the same buffer.
void EncryptChain(const uint8_t* EncKeys, int Rounds, const uint8_t* Source, uint8_t* Dest, size_t Count,
                  uint8_t* F);
// The chain values of decryption follow from the ciphertext alone, so eight blocks are decrypted at once.
void DecryptChain(const uint8_t* DecKeys, int Rounds, const uint8_t* Source, uint8_t* Dest, size_t Count,
                  uint8_t* F);

}  // namespace sorvel::rijndael_hw
