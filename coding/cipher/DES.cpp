/*
 * DES with lookup tables built at compile time. The initial and final permutations each become
 * eight byte-indexed tables, and every S-box is merged with the permutation P into one 32-bit
 * table. MakeSchedules turns an 8-byte key into sixteen round keys in the layout that the round
 * function F expects, writing an encryption copy and a reversed decryption copy. Crypt codes a
 * block held as two big-endian words; triple DES chains the separate permutation and round steps
 * instead.
 */
#include "coding/cipher/DES.h"

#include <array>
#include <bit>
#include <cstring>

#include "coding/SecureWipe.h"
#include "platform/ByteOrder.h"

namespace sorvel {

namespace {

// Tables of FIPS 46-3; bit 1 is the most significant bit.
constexpr std::array<uint8_t, 64> kIP = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                             62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                             57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                             61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// Used only by MakeSP; entry j gives the S-box output bit that lands in output bit j+1.
constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Selects 56 of the 64 key bits into C and D, so the eight parity bits never reach a round key.
constexpr uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                              35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                              46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                              26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                              51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// Left rotations of C and D per round. They add up to 28, so both halves are back at their start
// after round 16.
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Each S-box is four rows of sixteen, read at row * 16 + col.
constexpr uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,  13, 1,  10, 6, 12, 11, 9,  5,  3,  8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,  15, 12, 8, 2,  4,  9,  1,  7,  5,  11, 3, 14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10, 3,  13, 4,  7, 15, 2,  8,  14, 12, 0, 1,  10, 6,  9,  11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15, 13, 8,  10, 1, 3,  15, 4,  2,  11, 6, 7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7, 0,  9,  3,  4,  6,  10, 2,  8, 5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8,  5,  11, 12, 4,  15, 13, 8,  11, 5, 6,  15, 0,  3,  4,  7,  2,  12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3,  14, 5,  2,  8,  4,  3,  15, 0,  6, 10, 1,  13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4, 7,  13, 1,  5,  0,  15, 10, 3,  9,  8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14, 11, 8,  12, 7,  1, 14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9,  7,  5,  10, 6, 1,  13, 0,  11, 7,  4,  9,  1,  10, 14, 3,  5,  12, 2,  15, 8,  6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6,  8,  0,  5,  9, 2,  6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// A 64-bit permutation as eight byte-indexed tables: the result is the OR of one entry per input byte.
using TPermTable = std::array<std::array<uint64_t, 256>, 8>;

constexpr TPermTable MakePermTable(const std::array<uint8_t, 64>& Source) {  // output bit j takes input bit Source[j-1]
    TPermTable t{};
    for (int j = 0; j < 64; ++j) {
        // Input bit src (0 = most significant) lies in byte src / 8 under mask 1 << (7 - src % 8).
        // For example, an entry 10 gives src 9, byte 1, mask 0x40, and every byte value with that
        // bit set gets output bit j.
        const int src = Source[size_t(j)] - 1;
        for (int v = 0; v < 256; ++v)
            if ((v >> (7 - src % 8)) & 1) t[size_t(src / 8)][size_t(v)] |= uint64_t(1) << (63 - j);
    }
    return t;
}

constexpr std::array<uint8_t, 64> Inverse(const std::array<uint8_t, 64>& Perm) {
    std::array<uint8_t, 64> inv{};
    // Perm must hold each of 1..64 exactly once. Then input bit Perm[j] goes to output j+1, and
    // the inverse sends it back.
    for (int j = 0; j < 64; ++j) inv[size_t(Perm[size_t(j)] - 1)] = uint8_t(j + 1);
    return inv;
}

// FinalPermutation therefore undoes InitialPermutation exactly, which lets triple DES drop the
// inner pair.
constexpr auto kFP = Inverse(kIP);
constexpr TPermTable kIPTable = MakePermTable(kIP);
constexpr TPermTable kFPTable = MakePermTable(kFP);

// S-box i followed by the permutation P, indexed by the 6-bit S-box input.
constexpr std::array<std::array<uint32_t, 64>, 8> MakeSP() {
    std::array<std::array<uint32_t, 64>, 8> sp{};
    for (int i = 0; i < 8; ++i)
        for (int x = 0; x < 64; ++x) {
            // The outer bits pick the row and the middle four pick the column: x = 33 (100001)
            // gives row 3, column 0.
            const int row = ((x >> 4) & 2) | (x & 1), col = (x >> 1) & 15;
            // The 4-bit output sits in nibble i from the top, where P expects S-box i's bits.
            const uint32_t v = uint32_t(kS[i][row * 16 + col]) << (28 - 4 * i);
            uint32_t out = 0;
            // Bits are numbered from 1 at the top, so input bit kP[j] is at shift 32 - kP[j].
            for (int j = 0; j < 32; ++j)
                if ((v >> (32 - kP[j])) & 1) out |= 1u << (31 - j);
            sp[size_t(i)][size_t(x)] = out;
        }
    return sp;
}

constexpr auto kSP = MakeSP();

uint64_t Permute(const TPermTable& t, uint64_t x) {
    uint64_t out = 0;
    // Byte k, counted from the top, selects from table k: eight lookups instead of 64 bit moves.
    for (int k = 0; k < 8; ++k) out |= t[size_t(k)][(x >> (56 - 8 * k)) & 0xFF];
    return out;
}

// The expansion E lays the 6-bit groups of R out as bytes of two rotations of R:
// rotl(R, 1) holds groups 1, 3, 5, 7 and rotr(R, 3) holds groups 0, 2, 4, 6 (high byte first).
// The schedule stores each round key in the same layout, so one XOR per word applies it.
inline uint32_t F(uint32_t R, const uint32_t* k) {
    const uint32_t even = std::rotr(R, 3) ^ k[0];
    const uint32_t odd = std::rotl(R, 1) ^ k[1];
    // Masking with 63 drops the top two bits of each byte, which lie outside the 6-bit group.
    return kSP[0][(even >> 24) & 63] ^ kSP[2][(even >> 16) & 63] ^ kSP[4][(even >> 8) & 63] ^ kSP[6][even & 63] ^
           kSP[1][(odd >> 24) & 63] ^ kSP[3][(odd >> 16) & 63] ^ kSP[5][(odd >> 8) & 63] ^ kSP[7][odd & 63];
}

}  // namespace

void TCipher_1DES::MakeSchedules(const uint8_t* Key8, uint32_t* Encrypt, uint32_t* Decrypt) {
    // Key bit n (1 = top) is bit 64 - n of this word, matching the numbering of kPC1.
    uint64_t key = (uint64_t(LoadBE32(Key8)) << 32) | LoadBE32(Key8 + 4);
    uint64_t cd = 0;  // C in bits 55..28, D in bits 27..0
    for (int j = 0; j < 56; ++j) cd |= ((key >> (64 - kPC1[j])) & 1) << (55 - j);
    uint32_t c = uint32_t(cd >> 28), d = uint32_t(cd & 0x0FFFFFFF);
    for (int round = 0; round < 16; ++round) {
        for (int s = 0; s < kShifts[round]; ++s) {
            // Rotation within 28 bits: the bit leaving the top re-enters at bit 0.
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        cd = (uint64_t(c) << 28) | d;
        uint8_t group[8] = {};
        for (int j = 0; j < 48; ++j)
            if ((cd >> (56 - kPC2[j])) & 1) group[j / 6] |= uint8_t(1 << (5 - j % 6));
        const uint32_t even = (uint32_t(group[0]) << 24) | (uint32_t(group[2]) << 16) | (uint32_t(group[4]) << 8) | group[6];
        const uint32_t odd = (uint32_t(group[1]) << 24) | (uint32_t(group[3]) << 16) | (uint32_t(group[5]) << 8) | group[7];
        Encrypt[2 * round] = even;
        Encrypt[2 * round + 1] = odd;
        // Decryption uses the same round keys in reverse order, so round key 0 is the last one in
        // the decryption schedule.
        Decrypt[2 * (15 - round)] = even;
        Decrypt[2 * (15 - round) + 1] = odd;
        SecureZero(group, sizeof(group));
    }
    SecureZero(&key, sizeof(key));
    SecureZero(&cd, sizeof(cd));
    SecureZero(&c, sizeof(c));
    SecureZero(&d, sizeof(d));
}

void TCipher_1DES::InitialPermutation(uint32_t& Hi, uint32_t& Lo) {
    const uint64_t x = Permute(kIPTable, (uint64_t(Hi) << 32) | Lo);
    Hi = uint32_t(x >> 32);
    Lo = uint32_t(x);
}

void TCipher_1DES::FinalPermutation(uint32_t& Hi, uint32_t& Lo) {
    const uint64_t x = Permute(kFPTable, (uint64_t(Hi) << 32) | Lo);
    Hi = uint32_t(x >> 32);
    Lo = uint32_t(x);
}

void TCipher_1DES::Rounds(const uint32_t* Schedule, uint32_t& L, uint32_t& R) {
    uint32_t l = L, r = R;
    // Two rounds per pass, so L and R never need swapping. Each round key is two words, so round
    // n's key starts at word 2n.
    for (int round = 0; round < 16; round += 2) {
        l ^= F(r, Schedule + 2 * round);
        r ^= F(l, Schedule + 2 * round + 2);
    }
    L = r;  // the pre-output block is R16 L16
    R = l;
}

void TCipher_1DES::Crypt(const uint32_t* Schedule, uint32_t& Hi, uint32_t& Lo) {
    InitialPermutation(Hi, Lo);
    Rounds(Schedule, Hi, Lo);
    FinalPermutation(Hi, Lo);
}

void TCipher_1DES::SetupKey(const uint8_t* Key, int32_t Size) {
    uint8_t key[8] = {};
    // Key bytes past Size stay zero.
    if (Size > 0) std::memcpy(key, Key, size_t(Size));
    MakeSchedules(key, ContextWords(), ContextWords() + kScheduleWords);
    SecureZero(key, sizeof(key));
}

void TCipher_1DES::EncryptBlock(uint8_t* Block) const {
    uint32_t hi = LoadBE32(Block), lo = LoadBE32(Block + 4);
    Crypt(ContextWords(), hi, lo);
    StoreBE32(Block, hi);
    StoreBE32(Block + 4, lo);
}

void TCipher_1DES::DecryptBlock(uint8_t* Block) const {
    uint32_t hi = LoadBE32(Block), lo = LoadBE32(Block + 4);
    // The 256-byte context is 64 words: the encryption schedule in words 0..31 and the decryption
    // schedule in words 32..63.
    Crypt(ContextWords() + kScheduleWords, hi, lo);
    StoreBE32(Block, hi);
    StoreBE32(Block + 4, lo);
}

}  // namespace sorvel
