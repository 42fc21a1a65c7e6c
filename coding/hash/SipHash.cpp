/*
 * Computes SipHash-2-4. The key seeds four 64-bit words, and each little-endian 8-byte word is
 * absorbed with two rounds. A final word carries the tail and the length, and four more rounds
 * fold the state into the hash.
 */
#include "coding/hash/SipHash.h"

#include <bit>

namespace sorvel {

namespace {

// Loads n bytes (0..8) little-endian; missing high bytes stay zero, so a short tail is
// zero-padded.
uint64_t LoadWord(const uint8_t* p, size_t n) {
    uint64_t w = 0;
    for (size_t i = 0; i < n; ++i) w |= uint64_t(p[i]) << (8 * i);
    return w;
}

struct TSipState {
    uint64_t v0, v1, v2, v3;

    void Round() {
        v0 += v1; v1 = std::rotl(v1, 13); v1 ^= v0; v0 = std::rotl(v0, 32);
        v2 += v3; v3 = std::rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = std::rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = std::rotl(v1, 17); v1 ^= v2; v2 = std::rotl(v2, 32);
    }
    void Absorb(uint64_t m) {
        v3 ^= m;
        Round();
        Round();
        v0 ^= m;
    }
};

}  // namespace

uint64_t SipHash24(const TSipKey& Key, const void* Data, size_t Length) {
    TSipState s{Key.K0 ^ 0x736f6d6570736575ULL, Key.K1 ^ 0x646f72616e646f6dULL, Key.K0 ^ 0x6c7967656e657261ULL,
                Key.K1 ^ 0x7465646279746573ULL};
    const auto* p = static_cast<const uint8_t*>(Data);
    const size_t whole = Length & ~size_t(7);
    for (size_t i = 0; i < whole; i += 8) s.Absorb(LoadWord(p + i, 8));
    // Always absorbs one more word: Length 8 absorbs a full word, then a zero word with 8 in its
    // top byte.
    s.Absorb(LoadWord(p + whole, Length - whole) | (uint64_t(Length & 0xFF) << 56));
    s.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i) s.Round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace sorvel
