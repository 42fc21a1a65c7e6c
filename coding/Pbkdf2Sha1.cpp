// The iterations hash one 20-byte value at a time: as one padded block each for the inner and the outer
// hash, compressed from the states the pads left, with the library's SHA-1 compression (which uses the
// processor's SHA instructions where there are any).
#include "coding/Pbkdf2Sha1.h"

#include <nettle/hmac.h>
#include <nettle/sha1.h>

#include <algorithm>
#include <cstring>

#include "coding/SecureWipe.h"

namespace sorvel {

namespace {

constexpr size_t kBlock = SHA1_BLOCK_SIZE;    // 64
constexpr size_t kDigest = SHA1_DIGEST_SIZE;  // 20
constexpr uint32_t kInitial[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

void PutBigEndian(const uint32_t* words, uint8_t* out) {
    for (size_t i = 0; i < 5; ++i) {
        out[4 * i] = uint8_t(words[i] >> 24);
        out[4 * i + 1] = uint8_t(words[i] >> 16);
        out[4 * i + 2] = uint8_t(words[i] >> 8);
        out[4 * i + 3] = uint8_t(words[i]);
    }
}

// The state after one block of the key xor'ed with the pad byte.
void PadState(const uint8_t* key, uint8_t pad, uint32_t* state) {
    uint8_t block[kBlock];
    for (size_t i = 0; i < kBlock; ++i) block[i] = key[i] ^ pad;
    std::memcpy(state, kInitial, sizeof kInitial);
    nettle_sha1_compress(state, block);
    SecureZero(block, sizeof block);
}

}  // namespace

void Pbkdf2HmacSha1(const std::string& Password, const uint8_t* Salt, size_t SaltSize, unsigned Iterations,
                    uint8_t* Out, size_t OutSize) {
    const auto* password = reinterpret_cast<const uint8_t*>(Password.data());
    // The HMAC key: the password, or its hash when longer than a block; zero-filled to a block.
    uint8_t key[kBlock] = {};
    if (Password.size() > kBlock) {
        sha1_ctx hash;
        sha1_init(&hash);
        sha1_update(&hash, Password.size(), password);
        sha1_digest(&hash, kDigest, key);
        SecureZero(&hash, sizeof hash);
    } else {
        std::memcpy(key, password, Password.size());
    }
    uint32_t inner[5], outer[5];
    PadState(key, 0x36, inner);
    PadState(key, 0x5C, outer);
    hmac_sha1_ctx first;
    hmac_sha1_set_key(&first, Password.size(), password);

    // One message block holding a 20-byte value after a block of pad: its padding and bit length (84 bytes).
    uint8_t message[kBlock] = {};
    message[kDigest] = 0x80;
    const uint64_t bits = uint64_t(kBlock + kDigest) * 8;
    for (size_t i = 0; i < 8; ++i) message[kBlock - 1 - i] = uint8_t(bits >> (8 * i));

    for (uint32_t index = 1; OutSize > 0; ++index) {
        const uint8_t counter[4] = {uint8_t(index >> 24), uint8_t(index >> 16), uint8_t(index >> 8), uint8_t(index)};
        uint8_t u[kDigest], t[kDigest];
        hmac_sha1_update(&first, SaltSize, Salt);
        hmac_sha1_update(&first, sizeof counter, counter);
        hmac_sha1_digest(&first, kDigest, u);
        std::memcpy(t, u, kDigest);
        for (unsigned i = 1; i < Iterations; ++i) {
            uint32_t state[5];
            std::memcpy(message, u, kDigest);
            std::memcpy(state, inner, sizeof state);
            nettle_sha1_compress(state, message);
            PutBigEndian(state, message);
            std::memcpy(state, outer, sizeof state);
            nettle_sha1_compress(state, message);
            PutBigEndian(state, u);
            for (size_t k = 0; k < kDigest; ++k) t[k] ^= u[k];
        }
        const size_t n = std::min(OutSize, kDigest);
        std::memcpy(Out, t, n);
        Out += n;
        OutSize -= n;
        SecureZero(u, sizeof u);
        SecureZero(t, sizeof t);
    }
    SecureZero(key, sizeof key);
    SecureZero(inner, sizeof inner);
    SecureZero(outer, sizeof outer);
    SecureZero(message, sizeof message);
    SecureZero(&first, sizeof first);
}

}  // namespace sorvel
