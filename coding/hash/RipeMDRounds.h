// The four-round line pair shared by RIPEMD-128 and RIPEMD-256: word order, rotations, constants and
// round functions of both lines, and the step of one 16-step round.
#pragma once
#include <bit>
#include <cstdint>

namespace sorvel::ripemd {

inline constexpr uint8_t kWordLeft[64] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8,
    3, 10, 14, 4, 9, 15, 8, 1, 2, 7, 0, 6, 13, 11, 5, 12,
    1, 9, 11, 10, 0, 8, 12, 4, 13, 3, 7, 15, 14, 5, 6, 2};
inline constexpr uint8_t kWordRight[64] = {
    5, 14, 7, 0, 9, 2, 11, 4, 13, 6, 15, 8, 1, 10, 3, 12,
    6, 11, 3, 7, 0, 13, 5, 10, 14, 15, 8, 12, 4, 9, 1, 2,
    15, 5, 1, 3, 7, 14, 6, 9, 11, 8, 12, 2, 10, 0, 4, 13,
    8, 6, 4, 1, 3, 11, 15, 0, 5, 12, 2, 13, 9, 7, 10, 14};
inline constexpr uint8_t kShiftLeft[64] = {
    11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8,
    7, 6, 8, 13, 11, 9, 7, 15, 7, 12, 15, 9, 11, 7, 13, 12,
    11, 13, 6, 7, 14, 9, 13, 15, 14, 8, 13, 6, 5, 12, 7, 5,
    11, 12, 14, 15, 14, 15, 9, 8, 9, 14, 5, 6, 8, 6, 5, 12};
inline constexpr uint8_t kShiftRight[64] = {
    8, 9, 9, 11, 13, 15, 15, 5, 7, 7, 8, 11, 14, 14, 12, 6,
    9, 13, 15, 7, 12, 8, 9, 11, 7, 7, 12, 7, 6, 15, 13, 11,
    9, 7, 15, 11, 8, 6, 6, 14, 12, 13, 5, 14, 13, 13, 7, 5,
    15, 5, 8, 11, 14, 14, 6, 14, 6, 9, 12, 9, 12, 5, 15, 8};
inline constexpr uint32_t kConstLeft[4] = {0x00000000u, 0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu};
inline constexpr uint32_t kConstRight[4] = {0x50A28BE6u, 0x5C4DD124u, 0x6D703EF3u, 0x00000000u};

// f1..f4 of the papers; the left line uses them in round order, the right line in reverse order.
inline uint32_t F(int Index, uint32_t x, uint32_t y, uint32_t z) {
    switch (Index) {
        case 0: return x ^ y ^ z;
        case 1: return (x & y) | (~x & z);
        case 2: return (x | ~y) ^ z;
        default: return (x & z) | (y & ~z);
    }
}

struct TLine {
    uint32_t a, b, c, d;
};

// Runs round Round (0..3) of one line: 16 steps; after it the names a..d are back in place.
inline void RunRound(TLine& s, const uint32_t* x, int Round, bool Right) {
    const uint8_t* words = Right ? kWordRight : kWordLeft;
    const uint8_t* shifts = Right ? kShiftRight : kShiftLeft;
    const uint32_t k = Right ? kConstRight[Round] : kConstLeft[Round];
    const int fn = Right ? 3 - Round : Round;
    for (int j = Round * 16; j < Round * 16 + 16; ++j) {
        const uint32_t t = std::rotl(s.a + F(fn, s.b, s.c, s.d) + x[words[j]] + k, shifts[j]);
        s.a = s.d; s.d = s.c; s.c = s.b; s.b = t;
    }
}

}  // namespace sorvel::ripemd
