/*
 * Implements the Square block cipher, with its S-boxes, round tables and theta computed at compile
 * time from GF(2^8) arithmetic modulo 0x1F5. SetupKey expands a key of up to 16 bytes into nine
 * four-word round keys. It writes 36 encryption words and then 36 decryption words into the
 * context, which is 72 words or 288 bytes. EncryptBlock and DecryptBlock both run Crypt and differ
 * only in their tables, S-box and half of the keys. SetupKey must run before either of them.
 */
#include "coding/cipher/Square.h"

#include <bit>
#include <cstring>

#include "coding/SecureWipe.h"
#include "platform/ByteOrder.h"

namespace sorvel {

namespace {

// Shift-and-add: x doubles each step and is reduced when it reaches bit 8. For Mul(0x80, 2), x
// becomes 0x100 ^ 0x1F5 = 0xF5, and that is added once.
constexpr uint8_t Mul(uint8_t a, uint8_t b) {  // product in GF(2^8) modulo 0x1F5
    uint16_t p = 0, x = a;
    for (; b; b >>= 1) {
        if (b & 1) p ^= x;
        x <<= 1;
        if (x & 0x100) x ^= 0x1F5;
    }
    return uint8_t(p);
}

// theta multiplies each word by the column (2, 1, 1, 3); its inverse by (0E, 09, 0D, 0B).
constexpr uint8_t kTheta[4] = {0x02, 0x01, 0x01, 0x03};
constexpr uint8_t kInvTheta[4] = {0x0E, 0x09, 0x0D, 0x0B};

constexpr uint32_t Column(const uint8_t (&c)[4], uint8_t b) {
    return uint32_t(Mul(c[0], b)) | (uint32_t(Mul(c[1], b)) << 8) | (uint32_t(Mul(c[2], b)) << 16) |
           (uint32_t(Mul(c[3], b)) << 24);
}

constexpr uint8_t Inverse(uint8_t x) {  // x^254 = x^-1, and 0 for 0
    uint8_t r = 1;
    // Square-and-multiply over the bits of 254 (11111110 in binary), which multiplies r seven
    // times.
    for (int e = 254; e; e >>= 1, x = Mul(x, x))
        if (e & 1) r = Mul(r, x);
    return r;
}

struct TSBoxes {
    uint8_t Se[256], Sd[256];
};

constexpr TSBoxes MakeSBoxes() {
    // Se(x) = A * x^-1 + 0xB1 over GF(2): A given by the images of the bits 0..7 of its input.
    constexpr uint8_t kAffine[8] = {0x7F, 0xDA, 0xBC, 0x78, 0xF0, 0x60, 0xC0, 0x80};
    TSBoxes t{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t inv = Inverse(uint8_t(x));
        uint8_t s = 0xB1;
        for (int i = 0; i < 8; ++i)
            if ((inv >> i) & 1) s ^= kAffine[i];
        t.Se[x] = s;
        // Sd is filled by inverting Se, so Sd[Se[x]] == x for every x.
        t.Sd[s] = uint8_t(x);
    }
    return t;
}

constexpr TSBoxes kS = MakeSBoxes();
// Pins the first eight generated entries, so that any change to Mul, Inverse or kAffine fails the
// build.
static_assert(kS.Se[0] == 0xB1 && kS.Se[1] == 0xCE && kS.Se[2] == 0xC3 && kS.Se[3] == 0x95 && kS.Se[4] == 0x5A &&
              kS.Se[5] == 0xAD && kS.Se[6] == 0xE7 && kS.Se[7] == 0x02);

// Round tables: S-box, then the column times theta (or its inverse), rotated by 8i for input word i.
struct TTables {
    uint32_t T[4][256];
};

constexpr TTables MakeRoundTables(const uint8_t (&S)[256], const uint8_t (&Col)[4]) {
    TTables t{};
    for (int x = 0; x < 256; ++x) {
        const uint32_t c = Column(Col, S[x]);
        // Rotating by 8i shifts the products so that the byte taken from input word i is
        // multiplied as if it sat in byte i of the column.
        for (int i = 0; i < 4; ++i) t.T[i][x] = std::rotl(c, 8 * i);
    }
    return t;
}

constexpr TTables kTe = MakeRoundTables(kS.Se, kTheta);
constexpr TTables kTd = MakeRoundTables(kS.Sd, kInvTheta);

constexpr uint32_t Theta(uint32_t x) {
    uint32_t y = 0;
    // Applies the same column products straight to a word, without the S-box; SetupKey uses it on
    // the round keys.
    for (int i = 0; i < 4; ++i) y ^= std::rotl(Column(kTheta, uint8_t(x >> (8 * i))), 8 * i);
    return y;
}
constexpr uint32_t InvTheta(uint32_t x) {
    uint32_t y = 0;
    for (int i = 0; i < 4; ++i) y ^= std::rotl(Column(kInvTheta, uint8_t(x >> (8 * i))), 8 * i);
    return y;
}
// Compile-time check that kInvTheta undoes kTheta in both orders.
static_assert(InvTheta(Theta(0x12345678u)) == 0x12345678u && Theta(InvTheta(0xCAFEBABEu)) == 0xCAFEBABEu);

// One round over the four words: S-box, transposition and (inverse) theta from the tables, then the key.
inline void Round(const uint32_t (&T)[4][256], uint32_t (&w)[4], const uint32_t* k) {
    uint32_t n[4];
    // Output word j gathers byte j of all four input words, which is the transposition; each table
    // adds that byte's S-box value times the theta column.
    for (int j = 0; j < 4; ++j)
        n[j] = T[0][(w[0] >> (8 * j)) & 0xFF] ^ T[1][(w[1] >> (8 * j)) & 0xFF] ^ T[2][(w[2] >> (8 * j)) & 0xFF] ^
               T[3][(w[3] >> (8 * j)) & 0xFF] ^ k[j];
    // The results go through n because every n[j] reads all four old words.
    for (int j = 0; j < 4; ++j) w[j] = n[j];
}

inline void LastRound(const uint8_t (&S)[256], uint32_t (&w)[4], const uint32_t* k) {
    uint32_t n[4];
    for (int j = 0; j < 4; ++j)
        n[j] = (uint32_t(S[(w[0] >> (8 * j)) & 0xFF]) | (uint32_t(S[(w[1] >> (8 * j)) & 0xFF]) << 8) |
                (uint32_t(S[(w[2] >> (8 * j)) & 0xFF]) << 16) | (uint32_t(S[(w[3] >> (8 * j)) & 0xFF]) << 24)) ^
               k[j];
    for (int j = 0; j < 4; ++j) w[j] = n[j];
}

void Crypt(const uint32_t (&T)[4][256], const uint8_t (&S)[256], const uint32_t* k, uint8_t* Block) {
    uint32_t w[4];
    // Round keys lie four words apart: key 0 whitens the input, keys 1..7 go to the table rounds,
    // and LastRound reads words 32..35, so each direction uses 36 words.
    for (int j = 0; j < 4; ++j) w[j] = LoadLE32(Block + 4 * j) ^ k[j];
    for (int r = 1; r < 8; ++r) Round(T, w, k + 4 * r);
    LastRound(S, w, k + 32);
    for (int j = 0; j < 4; ++j) StoreLE32(Block + 4 * j, w[j]);
}

}  // namespace

void TCipher_Square::SetupKey(const uint8_t* Key, int32_t Size) {
    uint8_t key[16] = {};
    if (Size > 0) std::memcpy(key, Key, size_t(Size));
    uint32_t k[9][4];
    for (int j = 0; j < 4; ++j) k[0][j] = LoadLE32(key + 4 * j);
    for (int t = 1; t <= 8; ++t) {
        // The round constant 1 << (t - 1) runs 0x01, 0x02, ... 0x80 for t = 1..8; rotr moves the
        // previous last word's bytes down by one place.
        k[t][0] = k[t - 1][0] ^ std::rotr(k[t - 1][3], 8) ^ (1u << (t - 1));
        k[t][1] = k[t - 1][1] ^ k[t][0];
        k[t][2] = k[t - 1][2] ^ k[t][1];
        k[t][3] = k[t - 1][3] ^ k[t][2];
    }
    uint32_t* e = ContextWords();
    uint32_t* d = e + kDecryptOffset;
    for (int j = 0; j < 4; ++j) {
        // Encryption keys 0..7 are stored passed through Theta, and k[8] unchanged, to match
        // LastRound, which applies no theta.
        for (int r = 0; r < 8; ++r) e[4 * r + j] = Theta(k[r][j]);
        e[32 + j] = k[8][j];
        // Decryption keys in reverse order; theta cancels against its inverse in the inner rounds.
        d[j] = k[8][j];
        // The decryption order is k[8], k[7] .. k[1], then Theta(k[0]), so the initial addition in
        // DecryptBlock removes the key of the last encryption round and its LastRound removes the
        // whitening key.
        for (int r = 1; r < 8; ++r) d[4 * r + j] = k[8 - r][j];
        d[32 + j] = e[j];
    }
    // Wipes the stack copies of the key and the expanded keys; only the context keeps the round
    // keys.
    SecureZero(key, sizeof(key));
    SecureZero(k, sizeof(k));
}

void TCipher_Square::EncryptBlock(uint8_t* Block) const { Crypt(kTe.T, kS.Se, ContextWords(), Block); }

void TCipher_Square::DecryptBlock(uint8_t* Block) const {
    Crypt(kTd.T, kS.Sd, ContextWords() + kDecryptOffset, Block);
}

}  // namespace sorvel
