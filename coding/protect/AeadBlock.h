// XChaCha20-Poly1305 (the IETF construction with a 24-byte nonce) from the crypto library: the
// authenticated encryption of item blocks, names and the wrapped master key.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sorvel {

inline constexpr size_t kAeadKeySize = 32;
inline constexpr size_t kAeadNonceSize = 24;
inline constexpr size_t kAeadTagSize = 16;

// Out receives Size + kAeadTagSize bytes: the ciphertext, then the tag. Out may be In (in place).
bool AeadSeal(const uint8_t* Key, const uint8_t* Nonce, const uint8_t* Aad, size_t AadSize, const uint8_t* In,
              size_t Size, uint8_t* Out);
// In holds Size bytes (ciphertext and tag); Out receives Size - kAeadTagSize plain bytes and may be In.
// False, with nothing of Out to be used, when the tag does not verify.
bool AeadOpen(const uint8_t* Key, const uint8_t* Nonce, const uint8_t* Aad, size_t AadSize, const uint8_t* In,
              size_t Size, uint8_t* Out);

}  // namespace sorvel
