/*
 * Runs the Rijndael rounds on the x86 AES instructions with round keys computed elsewhere, either
 * on one block or over a run of blocks in a chaining mode. In that mode the chain value F is XORed
 * into each plaintext before encryption and then absorbs each ciphertext. Encrypt and Decrypt do a
 * key whitening, Rounds - 1 full rounds and a last round, so they read Rounds + 1 keys of 16
 * bytes; 14 rounds read 240 bytes. On other architectures all five functions are empty stubs and
 * Available reports false.
 */
#include "coding/cipher/RijndaelHardware.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// The target attribute lets just these functions use AES and SSE2 instructions without building
// the whole file for them, so they may be reached only after Available() returns true.
#define SORVEL_AES_TARGET __attribute__((target("aes,sse2")))
#define SORVEL_HAVE_AES_PATH 1
#endif

namespace sorvel::rijndael_hw {

#ifdef SORVEL_HAVE_AES_PATH

namespace {

// Blocks decrypted together in each pass of DecryptChain: a run of 20 blocks takes two passes of
// eight, then four single blocks.
constexpr size_t kLanes = 8;

SORVEL_AES_TARGET inline __m128i Key(const uint8_t* keys, int r) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + 16 * r));
}
SORVEL_AES_TARGET inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
SORVEL_AES_TARGET inline void Store(uint8_t* p, __m128i x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }

SORVEL_AES_TARGET inline __m128i Encrypt(const uint8_t* keys, int rounds, __m128i x) {
    x = _mm_xor_si128(x, Key(keys, 0));
    for (int r = 1; r < rounds; ++r) x = _mm_aesenc_si128(x, Key(keys, r));
    return _mm_aesenclast_si128(x, Key(keys, rounds));
}

SORVEL_AES_TARGET inline __m128i Decrypt(const uint8_t* keys, int rounds, __m128i x) {
    x = _mm_xor_si128(x, Key(keys, 0));
    for (int r = 1; r < rounds; ++r) x = _mm_aesdec_si128(x, Key(keys, r));
    return _mm_aesdeclast_si128(x, Key(keys, rounds));
}

}  // namespace

bool Available() {
    // The static local is initialised once, on the first call, and C++ makes that initialisation
    // thread-safe; __builtin_cpu_init prepares the data that __builtin_cpu_supports reads.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("aes") != 0;
    }();
    return has;
}

SORVEL_AES_TARGET void EncryptBlock(const uint8_t* EncKeys, int Rounds, uint8_t* Block) {
    Store(Block, Encrypt(EncKeys, Rounds, Load(Block)));
}

SORVEL_AES_TARGET void DecryptBlock(const uint8_t* DecKeys, int Rounds, uint8_t* Block) {
    Store(Block, Decrypt(DecKeys, Rounds, Load(Block)));
}

SORVEL_AES_TARGET void EncryptChain(const uint8_t* EncKeys, int Rounds, const uint8_t* Source, uint8_t* Dest,
                                    size_t Count, uint8_t* F) {
    // f is the running chain value: after ciphertexts C1 and C2 it holds F ^ C1 ^ C2. It is stored
    // back into F so that the next call continues the chain.
    __m128i f = Load(F);
    for (; Count > 0; --Count, Source += 16, Dest += 16) {
        // Each source block is read before its destination is written, which is why Source and
        // Dest may be one buffer.
        const __m128i c = Encrypt(EncKeys, Rounds, _mm_xor_si128(Load(Source), f));
        Store(Dest, c);
        f = _mm_xor_si128(f, c);
    }
    Store(F, f);
}

SORVEL_AES_TARGET void DecryptChain(const uint8_t* DecKeys, int Rounds, const uint8_t* Source, uint8_t* Dest,
                                    size_t Count, uint8_t* F) {
    __m128i f = Load(F);
    for (; Count >= kLanes; Count -= kLanes, Source += 16 * kLanes, Dest += 16 * kLanes) {
        __m128i c[kLanes], x[kLanes];
        // Each round key is loaded once per pass and applied to all eight states, and the rounds
        // run in the same order as in Decrypt.
        const __m128i k0 = Key(DecKeys, 0);
        for (size_t i = 0; i < kLanes; ++i) {
            c[i] = Load(Source + 16 * i);
            x[i] = _mm_xor_si128(c[i], k0);
        }
        for (int r = 1; r < Rounds; ++r) {
            const __m128i k = Key(DecKeys, r);
            for (size_t i = 0; i < kLanes; ++i) x[i] = _mm_aesdec_si128(x[i], k);
        }
        const __m128i kl = Key(DecKeys, Rounds);
        for (size_t i = 0; i < kLanes; ++i) {
            x[i] = _mm_aesdeclast_si128(x[i], kl);
            Store(Dest + 16 * i, _mm_xor_si128(x[i], f));  // the ciphertext was loaded, so Dest may be Source
            // f takes in each ciphertext only after that block's plaintext is stored, in the same
            // order as the single-block loop, so both loops give the same bytes.
            f = _mm_xor_si128(f, c[i]);
        }
    }
    for (; Count > 0; --Count, Source += 16, Dest += 16) {
        const __m128i c = Load(Source);
        Store(Dest, _mm_xor_si128(Decrypt(DecKeys, Rounds, c), f));
        f = _mm_xor_si128(f, c);
    }
    Store(F, f);
}

#else  // no AES instructions on this architecture: the table path is the only one

// Stubs that only satisfy the header; they leave Block, Dest and F untouched.
bool Available() { return false; }
void EncryptBlock(const uint8_t*, int, uint8_t*) {}
void DecryptBlock(const uint8_t*, int, uint8_t*) {}
void EncryptChain(const uint8_t*, int, const uint8_t*, uint8_t*, size_t, uint8_t*) {}
void DecryptChain(const uint8_t*, int, const uint8_t*, uint8_t*, size_t, uint8_t*) {}

#endif

}  // namespace sorvel::rijndael_hw
