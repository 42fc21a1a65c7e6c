/*
 * Implements Twofish with round functions driven by four key-dependent tables. SetupKey splits the
 * zero-padded key into even and odd words and derives S words through the RS matrix. The h
 * function builds the 40 subkeys from the q permutations, key bytes and the MDS matrix. The S
 * words then fill the four 256-word tables that G reads, so the context holds 40 + 1024 words, or
 * 4256 bytes. EncryptBlock and DecryptBlock run sixteen rounds as eight passes of two, with
 * subkeys 0..7 whitening input and output. SetupKey must run before either.
 */
#include "coding/cipher/Twofish.h"

#include <array>
#include <bit>
#include <cstring>

#include "coding/SecureWipe.h"
#include "platform/ByteOrder.h"

namespace sorvel {

namespace {

// The 4-bit permutations t0..t3 from which q0 and q1 are built.
constexpr uint8_t kQ0t[4][16] = {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
                                 {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
                                 {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
                                 {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}};
constexpr uint8_t kQ1t[4][16] = {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
                                 {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
                                 {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
                                 {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}};

// Rotates a 4-bit value right by one: Ror4(1) = 8 and Ror4(6) = 3.
constexpr uint8_t Ror4(uint8_t x) { return uint8_t(((x >> 1) | (x << 3)) & 15); }

constexpr std::array<uint8_t, 256> MakeQ(const uint8_t (&t)[4][16]) {
    std::array<uint8_t, 256> q{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t a0 = uint8_t(x >> 4), b0 = uint8_t(x & 15);
        // (8 * a0) & 15 keeps only the low bit of a0, moved to bit 3; for example, a0 = 5 gives 8.
        const uint8_t a1 = a0 ^ b0, b1 = uint8_t((a0 ^ Ror4(b0) ^ (8 * a0)) & 15);
        const uint8_t a2 = t[0][a1], b2 = t[1][b1];
        const uint8_t a3 = a2 ^ b2, b3 = uint8_t((a2 ^ Ror4(b2) ^ (8 * a2)) & 15);
        // The high nibble of the result comes from t3 and the low nibble from t2.
        q[size_t(x)] = uint8_t((t[3][b3] << 4) | t[2][a3]);
    }
    return q;
}

constexpr auto kQ0 = MakeQ(kQ0t);
constexpr auto kQ1 = MakeQ(kQ1t);
// Pins one entry of each generated permutation, so that an edit to the nibble tables or MakeQ
// fails the build.
static_assert(kQ0[0] == 0xA9 && kQ1[0] == 0x75);

constexpr uint8_t Mul(uint8_t a, uint8_t b, uint16_t Poly) {  // product in GF(2^8) modulo Poly
    uint16_t p = 0, x = a;
    for (; b; b >>= 1) {
        if (b & 1) p ^= x;
        x <<= 1;
        if (x & 0x100) x ^= Poly;
    }
    return uint8_t(p);
}

constexpr uint8_t kMDS[4][4] = {{0x01, 0xEF, 0x5B, 0x5B}, {0x5B, 0xEF, 0xEF, 0x01},
                                {0xEF, 0x5B, 0x01, 0xEF}, {0xEF, 0x01, 0xEF, 0x5B}};
constexpr uint8_t kRS[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                               {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                               {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                               {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};

// MDS column j times y, for every byte y: the product of the matrix with y in byte position j.
constexpr std::array<std::array<uint32_t, 256>, 4> MakeMDS() {
    std::array<std::array<uint32_t, 256>, 4> m{};
    for (int j = 0; j < 4; ++j)
        for (int y = 0; y < 256; ++y)
            for (int i = 0; i < 4; ++i) m[size_t(j)][size_t(y)] |= uint32_t(Mul(kMDS[i][j], uint8_t(y), 0x169)) << (8 * i);
    return m;
}

constexpr auto kMDSColumn = MakeMDS();

uint8_t Byte(uint32_t w, int j) { return uint8_t(w >> (8 * j)); }

// The byte chain of h for input byte position j: the q permutations interleaved with the key words
// L[k-1] .. L[0] (k = 2, 3 or 4), before the MDS matrix.
uint8_t Chain(int j, uint8_t y, const uint32_t* L, int k) {
    // With k = 4 the chain starts with the L[3] step, and with k >= 3 the L[2] step follows; with
    // k = 2 it starts at the switch. For k = 2 and j = 0, y becomes q1[q0[q0[y] ^ byte 0 of L[1]]
    // ^ byte 0 of L[0]].
    if (k == 4) y = (j == 0 || j == 3 ? kQ1[y] : kQ0[y]) ^ Byte(L[3], j);
    if (k >= 3) y = (j <= 1 ? kQ1[y] : kQ0[y]) ^ Byte(L[2], j);
    switch (j) {
        case 0: return kQ1[kQ0[kQ0[y] ^ Byte(L[1], 0)] ^ Byte(L[0], 0)];
        case 1: return kQ0[kQ0[kQ1[y] ^ Byte(L[1], 1)] ^ Byte(L[0], 1)];
        case 2: return kQ1[kQ1[kQ0[y] ^ Byte(L[1], 2)] ^ Byte(L[0], 2)];
        default: return kQ0[kQ1[kQ1[y] ^ Byte(L[1], 3)] ^ Byte(L[0], 3)];
    }
}

uint32_t H(uint32_t X, const uint32_t* L, int k) {
    uint32_t z = 0;
    // XORing the column products of the four chained bytes gives the MDS matrix times the vector
    // of those bytes.
    for (int j = 0; j < 4; ++j) z ^= kMDSColumn[size_t(j)][Chain(j, Byte(X, j), L, k)];
    return z;
}

}  // namespace

void TCipher_Twofish::SetupKey(const uint8_t* Key, int32_t Size) {
    // Key lengths of 1..16 bytes select k = 2, 17..24 select k = 3, and longer keys select k = 4;
    // a 20-byte key gives k = 3 with bytes 20..23 zero. When Size <= 0, nothing is copied.
    const int k = Size <= 16 ? 2 : Size <= 24 ? 3 : 4;  // 64-bit key words
    uint8_t key[32] = {};
    if (Size > 0) std::memcpy(key, Key, size_t(Size));
    uint32_t me[4] = {}, mo[4] = {}, s[4] = {};
    for (int i = 0; i < k; ++i) {
        // me[i] takes key bytes 8i..8i+3 and mo[i] takes bytes 8i+4..8i+7.
        me[i] = LoadLE32(key + 8 * i);
        mo[i] = LoadLE32(key + 8 * i + 4);
        uint32_t si = 0;  // RS code of key bytes 8i..8i+7; the S words are used in reverse order
        for (int r = 0; r < 4; ++r) {
            uint8_t acc = 0;
            // RS products use modulus 0x14D; row r of the matrix gives byte r of si.
            for (int c = 0; c < 8; ++c) acc ^= Mul(kRS[r][c], key[8 * i + c], 0x14D);
            si |= uint32_t(acc) << (8 * r);
        }
        s[k - 1 - i] = si;
    }

    uint32_t* sub = ContextWords();
    constexpr uint32_t rho = 0x01010101u;
    for (uint32_t i = 0; i < 20; ++i) {
        // rho copies the counter into all four bytes: i = 3 gives 0x06060606 and 0x07070707, and
        // the largest value, 0x27272727, stays within 32 bits.
        const uint32_t a = H(2 * i * rho, me, k);
        const uint32_t b = std::rotl(H((2 * i + 1) * rho, mo, k), 8);
        // The additions wrap modulo 2^32.
        sub[2 * i] = a + b;
        sub[2 * i + 1] = std::rotl(a + (b >> 1), 9);  // this format's rule; the standard has a + 2b
    }

    uint32_t* table = sub + kTableOffset;
    for (int j = 0; j < 4; ++j)
        for (int x = 0; x < 256; ++x)
            table[256 * j + x] = kMDSColumn[size_t(j)][Chain(j, uint8_t(x), s, k)];

    SecureZero(key, sizeof(key));
    SecureZero(me, sizeof(me));
    SecureZero(mo, sizeof(mo));
    SecureZero(s, sizeof(s));
}

inline uint32_t TCipher_Twofish::G(uint32_t X) const {
    const uint32_t* t = ContextWords() + kTableOffset;
    // The top byte needs no mask because the shift by 24 leaves only eight bits.
    return t[X & 0xFF] ^ t[256 + ((X >> 8) & 0xFF)] ^ t[512 + ((X >> 16) & 0xFF)] ^ t[768 + (X >> 24)];
}

void TCipher_Twofish::EncryptBlock(uint8_t* Block) const {
    const uint32_t* k = ContextWords();
    uint32_t a = LoadLE32(Block) ^ k[0], b = LoadLE32(Block + 4) ^ k[1];
    uint32_t c = LoadLE32(Block + 8) ^ k[2], d = LoadLE32(Block + 12) ^ k[3];
    // Two rounds per pass, so the halves trade roles instead of being swapped.
    for (int r = 0; r < 8; ++r) {
        // Pass r uses subkeys 8 + 4r .. 11 + 4r, two for each of its rounds, so the eight passes
        // end at subkey 39.
        const uint32_t* rk = k + 8 + 4 * r;
        // b is rotated before g, and the sums t0 + t1 and t0 + 2 * t1 then mix the two g outputs
        // before the subkeys are added.
        uint32_t t0 = G(a), t1 = G(std::rotl(b, 8));
        c = std::rotr(c ^ (t0 + t1 + rk[0]), 1);
        d = std::rotl(d, 1) ^ (t0 + 2 * t1 + rk[1]);
        t0 = G(c);
        t1 = G(std::rotl(d, 8));
        a = std::rotr(a ^ (t0 + t1 + rk[2]), 1);
        b = std::rotl(b, 1) ^ (t0 + 2 * t1 + rk[3]);
    }
    // Output whitening with k[4..7]; c and d are written first, which undoes the swap of halves
    // after the last round.
    StoreLE32(Block, c ^ k[4]);
    StoreLE32(Block + 4, d ^ k[5]);
    StoreLE32(Block + 8, a ^ k[6]);
    StoreLE32(Block + 12, b ^ k[7]);
}

void TCipher_Twofish::DecryptBlock(uint8_t* Block) const {
    const uint32_t* k = ContextWords();
    // Reads the words at the positions EncryptBlock wrote them, c and d first, and removes the
    // output whitening.
    uint32_t c = LoadLE32(Block) ^ k[4], d = LoadLE32(Block + 4) ^ k[5];
    uint32_t a = LoadLE32(Block + 8) ^ k[6], b = LoadLE32(Block + 12) ^ k[7];
    // Passes run in reverse, and each undoes its second round first. c and d still hold that
    // round's inputs, so G(c) and G(d) are exact, and each rotation of encryption is replaced by
    // its inverse.
    for (int r = 7; r >= 0; --r) {
        const uint32_t* rk = k + 8 + 4 * r;
        uint32_t t0 = G(c), t1 = G(std::rotl(d, 8));
        a = std::rotl(a, 1) ^ (t0 + t1 + rk[2]);
        b = std::rotr(b ^ (t0 + 2 * t1 + rk[3]), 1);
        t0 = G(a);
        t1 = G(std::rotl(b, 8));
        c = std::rotl(c, 1) ^ (t0 + t1 + rk[0]);
        d = std::rotr(d ^ (t0 + 2 * t1 + rk[1]), 1);
    }
    // Removing k[0..3] undoes the input whitening and restores the plaintext words in their
    // original order.
    StoreLE32(Block, a ^ k[0]);
    StoreLE32(Block + 4, b ^ k[1]);
    StoreLE32(Block + 8, c ^ k[2]);
    StoreLE32(Block + 12, d ^ k[3]);
}

}  // namespace sorvel
