/*
 * Thin wrappers over libsodium's XChaCha20-Poly1305 IETF encrypt and decrypt. Each initialises the
 * library first and reports any failure as false. The static asserts tie the header's size
 * constants to the library's.
 */
#include "coding/protect/AeadBlock.h"

#include <sodium.h>

namespace sorvel {

static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == kAeadKeySize);
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kAeadNonceSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == kAeadTagSize);

bool AeadSeal(const uint8_t* Key, const uint8_t* Nonce, const uint8_t* Aad, size_t AadSize, const uint8_t* In,
              size_t Size, uint8_t* Out) {
    if (sodium_init() < 0) return false;
    unsigned long long written = 0;
    return crypto_aead_xchacha20poly1305_ietf_encrypt(Out, &written, In, Size, Aad, AadSize, nullptr, Nonce, Key) == 0;
}

bool AeadOpen(const uint8_t* Key, const uint8_t* Nonce, const uint8_t* Aad, size_t AadSize, const uint8_t* In,
              size_t Size, uint8_t* Out) {
    // A buffer shorter than one tag can hold no message, so it is refused before the library sees
    // it.
    if (Size < kAeadTagSize || sodium_init() < 0) return false;
    unsigned long long written = 0;
    return crypto_aead_xchacha20poly1305_ietf_decrypt(Out, &written, nullptr, In, Size, Aad, AadSize, Nonce, Key) == 0;
}

}  // namespace sorvel
