// The iterations hash one 20-byte value at a time: as one padded block each for the inner and the outer
// hash, compressed from the states the pads left, with the library's SHA-1 compression (which uses the
// processor's SHA instructions where there are any). The library's own PBKDF2 goes through its generic
// HMAC update and digest for every iteration, which took 40 % more time than this loop: with a key derived
// for every AES item of a ZIP, that showed as a third of a whole extraction.
#include "coding/Pbkdf2Sha1.h"

#include <nettle/hmac.h>
#include <nettle/sha1.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "coding/SecureWipe.h"

namespace sorvel {

namespace {

constexpr size_t kBlock = SHA1_BLOCK_SIZE;    // 64
constexpr size_t kDigest = SHA1_DIGEST_SIZE;  // 20
constexpr size_t kWords = kDigest / 4;
constexpr uint32_t kInitial[kWords] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

// A word at a time: byte by byte, the compiler's code for this took a third as long as the compression.
void PutBigEndian(const uint32_t* words, uint8_t* out) {
    for (size_t i = 0; i < kWords; ++i) {
        const uint32_t word = std::endian::native == std::endian::little ? __builtin_bswap32(words[i]) : words[i];
        std::memcpy(out + 4 * i, &word, sizeof word);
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
    uint32_t inner[kWords], outer[kWords];
    PadState(key, 0x36, inner);
    PadState(key, 0x5C, outer);
    // The first iteration hashes the salt and the block index, of any length: the library's HMAC.
    hmac_sha1_ctx first;
    hmac_sha1_set_key(&first, Password.size(), password);

    // One message block holding a 20-byte value after a block of pad: its padding and bit length (84 bytes).
    // The value is written into it in place, so that the block is all each compression reads.
    uint8_t message[kBlock] = {};
    message[kDigest] = 0x80;
    const uint64_t bits = uint64_t(kBlock + kDigest) * 8;
    for (size_t i = 0; i < 8; ++i) message[kBlock - 1 - i] = uint8_t(bits >> (8 * i));

    for (uint32_t index = 1; OutSize > 0; ++index) {
        const uint8_t counter[4] = {uint8_t(index >> 24), uint8_t(index >> 16), uint8_t(index >> 8), uint8_t(index)};
        hmac_sha1_update(&first, SaltSize, Salt);
        hmac_sha1_update(&first, sizeof counter, counter);
        hmac_sha1_digest(&first, kDigest, message);  // U1, and the library's context is keyed again
        uint8_t t[kDigest];
        std::memcpy(t, message, kDigest);
        // The sum of U2.. is kept in the state's own words: XOR does not care for the byte order.
        uint32_t sum[kWords] = {};
        for (unsigned i = 1; i < Iterations; ++i) {
            uint32_t state[kWords];
            std::memcpy(state, inner, sizeof state);
            nettle_sha1_compress(state, message);
            PutBigEndian(state, message);
            std::memcpy(state, outer, sizeof state);
            nettle_sha1_compress(state, message);
            PutBigEndian(state, message);  // U(i)
            for (size_t k = 0; k < kWords; ++k) sum[k] ^= state[k];
        }
        uint8_t rest[kDigest];
        PutBigEndian(sum, rest);
        for (size_t k = 0; k < kDigest; ++k) t[k] ^= rest[k];
        SecureZero(sum, sizeof sum);
        SecureZero(rest, sizeof rest);
        const size_t n = std::min(OutSize, kDigest);
        std::memcpy(Out, t, n);
        Out += n;
        OutSize -= n;
        SecureZero(t, sizeof t);
    }
    SecureZero(key, sizeof key);
    SecureZero(inner, sizeof inner);
    SecureZero(outer, sizeof outer);
    SecureZero(message, sizeof message);
    SecureZero(&first, sizeof first);
}

}  // namespace sorvel
