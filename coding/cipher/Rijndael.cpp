/*
 * Rijndael with 16-byte blocks and keys of up to 32 bytes. SetupKey expands the key, sets the
 * round count, and stores the encryption round keys as big-endian bytes at the start of the
 * context. It stores the equivalent-inverse decryption keys at kDecryptOffset. The block and chain
 * methods take a hardware path when m_hardware is set; otherwise they compute rounds from
 * compile-time S-box and round tables built with field arithmetic.
 */
#include "coding/cipher/Rijndael.h"

#include <bit>
#include <cstring>

#include "coding/SecureWipe.h"
#include "coding/cipher/RijndaelHardware.h"
#include "platform/ByteOrder.h"

namespace sorvel {

namespace {

// Shift-and-add: a doubles at each step and is reduced by 0x1B when its top bit falls off. For
// example, Mul(0x57, 0x83) is 0xC1.
constexpr uint8_t Mul(uint8_t a, uint8_t b) {  // product in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1
    uint8_t p = 0;
    for (; b; b >>= 1) {
        if (b & 1) p ^= a;
        a = uint8_t((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
    }
    return p;
}

constexpr uint8_t Inverse(uint8_t x) {  // x^254 = x^-1, and 0 for 0
    uint8_t r = 1;
    // Square-and-multiply over the bits of 254. Since x^255 = 1 for every nonzero x, x^254 is its
    // inverse, and 0 stays 0.
    for (int e = 254; e; e >>= 1, x = Mul(x, x))
        if (e & 1) r = Mul(r, x);
    return r;
}

struct TSBoxes {
    uint8_t S[256], Si[256];
};

constexpr TSBoxes MakeSBoxes() {
    TSBoxes t{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t inv = Inverse(uint8_t(x));
        uint8_t s = 0x63;  // the FIPS-197 affine map
        for (int i = 0; i < 8; ++i) {
            // Bit i of the result xors bits i, i+4, i+5, i+6 and i+7 (mod 8) of the inverse, on
            // top of 0x63.
            const int bit = ((inv >> i) ^ (inv >> ((i + 4) % 8)) ^ (inv >> ((i + 5) % 8)) ^ (inv >> ((i + 6) % 8)) ^
                             (inv >> ((i + 7) % 8))) & 1;
            s ^= uint8_t(bit << i);
        }
        t.S[x] = s;
        // S is a bijection, so this fills every entry of Si.
        t.Si[s] = uint8_t(x);
    }
    return t;
}

constexpr TSBoxes kS = MakeSBoxes();
// Checks a few known S-box values at compile time.
static_assert(kS.S[0x00] == 0x63 && kS.S[0x53] == 0xED && kS.Si[0x63] == 0x00);

// Round tables; a word holds bytes b0..b3 read big-endian. Te: SubBytes then the MixColumns column
// (2, 1, 1, 3); Td: InvSubBytes then the InvMixColumns column (14, 9, 13, 11); table k is rotated by 8k.
struct TTables {
    uint32_t T[4][256];
};

constexpr TTables MakeRoundTables(const uint8_t (&S)[256], const uint8_t (&Col)[4]) {
    TTables t{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = S[x];
        // For Te, column (2, 1, 1, 3) puts the doubled byte on top and the tripled byte at the
        // bottom. The rotations give the other three byte positions, so each round column is four
        // lookups xored together.
        const uint32_t w = (uint32_t(Mul(s, Col[0])) << 24) | (uint32_t(Mul(s, Col[1])) << 16) |
                           (uint32_t(Mul(s, Col[2])) << 8) | Mul(s, Col[3]);
        for (int k = 0; k < 4; ++k) t.T[k][x] = std::rotr(w, 8 * k);
    }
    return t;
}

constexpr uint8_t kMixColumn[4] = {2, 1, 1, 3};
constexpr uint8_t kInvMixColumn[4] = {14, 9, 13, 11};
constexpr TTables kTe = MakeRoundTables(kS.S, kMixColumn);
constexpr TTables kTd = MakeRoundTables(kS.Si, kInvMixColumn);

uint32_t SubWord(uint32_t w) {
    return (uint32_t(kS.S[w >> 24]) << 24) | (uint32_t(kS.S[(w >> 16) & 0xFF]) << 16) |
           (uint32_t(kS.S[(w >> 8) & 0xFF]) << 8) | kS.S[w & 0xFF];
}

uint32_t InvMixColumn(uint32_t w) {
    // Td applies InvSubBytes first, so feed it S[b] to get the plain InvMixColumns of the word.
    return kTd.T[0][kS.S[w >> 24]] ^ kTd.T[1][kS.S[(w >> 16) & 0xFF]] ^ kTd.T[2][kS.S[(w >> 8) & 0xFF]] ^
           kTd.T[3][kS.S[w & 0xFF]];
}

}  // namespace

bool TCipher_Rijndael::HardwareAvailable() { return rijndael_hw::Available(); }

void TCipher_Rijndael::SetupKey(const uint8_t* Key, int32_t Size) {
    // Sizes up to 16 give 4 key words and 10 rounds, up to 24 give 6 and 12, and longer keys give
    // 8 and 14. For example, Size 20 gives 52 round-key words, with the missing 4 key bytes zero.
    const int nk = Size <= 16 ? 4 : Size <= 24 ? 6 : 8;
    m_rounds = nk + 6;
    const int total = 4 * (m_rounds + 1);
    uint8_t key[32] = {};
    if (Size > 0) std::memcpy(key, Key, size_t(Size));
    uint32_t tk[8];
    for (int i = 0; i < nk; ++i) tk[i] = LoadBE32(key + 4 * i);
    // Room for the largest case, 4 * (14 + 1) = 60 words.
    uint32_t w[60];
    uint32_t rcon = 0x01;
    // Yields 0x01, 0x02, 0x04, ... 0x80, then 0x1B, 0x36 in the top byte, doubling in GF(2^8) each
    // time.
    auto nextRcon = [&rcon] { const uint32_t r = rcon; rcon = Mul(uint8_t(rcon), 2); return r << 24; };

    if (nk < 8) {  // FIPS-197 expansion
        for (int i = 0; i < nk; ++i) w[i] = tk[i];
        for (int i = nk; i < total; ++i) {
            uint32_t temp = w[i - 1];
            // With nk at most 6, only every nk-th word gets RotWord, SubWord and the round
            // constant.
            if (i % nk == 0) temp = SubWord(std::rotl(temp, 8)) ^ nextRcon();
            w[i] = w[i - nk] ^ temp;
        }
    } else {  // the format's own expansion for 32-byte keys: all seven words chain before the SubWord step
        int count = 0;
        for (; count < 8; ++count) w[count] = tk[count];
        // Each pass makes eight words. Going from 8 initial words to 60 takes seven passes, and
        // the last pass stops after four.
        while (count < total) {
            tk[0] ^= SubWord(std::rotl(tk[7], 8)) ^ nextRcon();
            for (int j = 1; j < 8; ++j) tk[j] ^= tk[j - 1];
            tk[4] ^= SubWord(tk[3]);
            for (int j = 5; j < 8; ++j) tk[j] ^= tk[j - 1];
            for (int j = 0; j < 8 && count < total; ++j) w[count++] = tk[j];
        }
    }

    // Equivalent inverse cipher: round keys in reverse order, the inner ones through InvMixColumns.
    auto* ctx = reinterpret_cast<uint8_t*>(ContextWords());
    for (int i = 0; i < total; ++i) StoreBE32(ctx + 4 * i, w[i]);
    for (int r = 0; r <= m_rounds; ++r)
        for (int j = 0; j < 4; ++j) {
            const uint32_t k = w[4 * (m_rounds - r) + j];
            // Decryption round r uses encryption round key m_rounds - r; with 10 rounds, its round
            // 0 is encryption round 10. The first and last keys stay raw because no InvMixColumns
            // step sits beside them.
            StoreBE32(ctx + kDecryptOffset + 16 * r + 4 * j, (r == 0 || r == m_rounds) ? k : InvMixColumn(k));
        }
    SecureZero(key, sizeof(key));
    SecureZero(tk, sizeof(tk));
    SecureZero(w, sizeof(w));
}

void TCipher_Rijndael::EncryptBlock(uint8_t* Block) const {
    if (m_hardware) return rijndael_hw::EncryptBlock(EncKeys(), m_rounds, Block);
    const uint8_t* rk = EncKeys();
    uint32_t s0 = LoadBE32(Block) ^ LoadBE32(rk), s1 = LoadBE32(Block + 4) ^ LoadBE32(rk + 4);
    uint32_t s2 = LoadBE32(Block + 8) ^ LoadBE32(rk + 8), s3 = LoadBE32(Block + 12) ^ LoadBE32(rk + 12);
    // Column c reads row 0 from s_c, row 1 from s_c+1, row 2 from s_c+2 and row 3 from s_c+3. This
    // is ShiftRows, and Te adds SubBytes and MixColumns.
    for (int r = 1; r < m_rounds; ++r) {
        rk += 16;
        const uint32_t t0 = kTe.T[0][s0 >> 24] ^ kTe.T[1][(s1 >> 16) & 0xFF] ^ kTe.T[2][(s2 >> 8) & 0xFF] ^ kTe.T[3][s3 & 0xFF] ^ LoadBE32(rk);
        const uint32_t t1 = kTe.T[0][s1 >> 24] ^ kTe.T[1][(s2 >> 16) & 0xFF] ^ kTe.T[2][(s3 >> 8) & 0xFF] ^ kTe.T[3][s0 & 0xFF] ^ LoadBE32(rk + 4);
        const uint32_t t2 = kTe.T[0][s2 >> 24] ^ kTe.T[1][(s3 >> 16) & 0xFF] ^ kTe.T[2][(s0 >> 8) & 0xFF] ^ kTe.T[3][s1 & 0xFF] ^ LoadBE32(rk + 8);
        const uint32_t t3 = kTe.T[0][s3 >> 24] ^ kTe.T[1][(s0 >> 16) & 0xFF] ^ kTe.T[2][(s1 >> 8) & 0xFF] ^ kTe.T[3][s2 & 0xFF] ^ LoadBE32(rk + 12);
        s0 = t0; s1 = t1; s2 = t2; s3 = t3;
    }
    // The last round has no MixColumns, so it uses the S-box alone.
    rk += 16;
    auto last = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {  // SubBytes and ShiftRows of one column
        return (uint32_t(kS.S[a >> 24]) << 24) | (uint32_t(kS.S[(b >> 16) & 0xFF]) << 16) |
               (uint32_t(kS.S[(c >> 8) & 0xFF]) << 8) | kS.S[d & 0xFF];
    };
    StoreBE32(Block, last(s0, s1, s2, s3) ^ LoadBE32(rk));
    StoreBE32(Block + 4, last(s1, s2, s3, s0) ^ LoadBE32(rk + 4));
    StoreBE32(Block + 8, last(s2, s3, s0, s1) ^ LoadBE32(rk + 8));
    StoreBE32(Block + 12, last(s3, s0, s1, s2) ^ LoadBE32(rk + 12));
}

void TCipher_Rijndael::DecryptBlock(uint8_t* Block) const {
    if (m_hardware) return rijndael_hw::DecryptBlock(DecKeys(), m_rounds, Block);
    const uint8_t* rk = DecKeys();
    uint32_t s0 = LoadBE32(Block) ^ LoadBE32(rk), s1 = LoadBE32(Block + 4) ^ LoadBE32(rk + 4);
    uint32_t s2 = LoadBE32(Block + 8) ^ LoadBE32(rk + 8), s3 = LoadBE32(Block + 12) ^ LoadBE32(rk + 12);
    // The same pattern with the inverse shift: row k of column c comes from s_c-k.
    for (int r = 1; r < m_rounds; ++r) {
        rk += 16;
        const uint32_t t0 = kTd.T[0][s0 >> 24] ^ kTd.T[1][(s3 >> 16) & 0xFF] ^ kTd.T[2][(s2 >> 8) & 0xFF] ^ kTd.T[3][s1 & 0xFF] ^ LoadBE32(rk);
        const uint32_t t1 = kTd.T[0][s1 >> 24] ^ kTd.T[1][(s0 >> 16) & 0xFF] ^ kTd.T[2][(s3 >> 8) & 0xFF] ^ kTd.T[3][s2 & 0xFF] ^ LoadBE32(rk + 4);
        const uint32_t t2 = kTd.T[0][s2 >> 24] ^ kTd.T[1][(s1 >> 16) & 0xFF] ^ kTd.T[2][(s0 >> 8) & 0xFF] ^ kTd.T[3][s3 & 0xFF] ^ LoadBE32(rk + 8);
        const uint32_t t3 = kTd.T[0][s3 >> 24] ^ kTd.T[1][(s2 >> 16) & 0xFF] ^ kTd.T[2][(s1 >> 8) & 0xFF] ^ kTd.T[3][s0 & 0xFF] ^ LoadBE32(rk + 12);
        s0 = t0; s1 = t1; s2 = t2; s3 = t3;
    }
    rk += 16;
    auto last = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {  // InvSubBytes and InvShiftRows
        return (uint32_t(kS.Si[a >> 24]) << 24) | (uint32_t(kS.Si[(b >> 16) & 0xFF]) << 16) |
               (uint32_t(kS.Si[(c >> 8) & 0xFF]) << 8) | kS.Si[d & 0xFF];
    };
    StoreBE32(Block, last(s0, s3, s2, s1) ^ LoadBE32(rk));
    StoreBE32(Block + 4, last(s1, s0, s3, s2) ^ LoadBE32(rk + 4));
    StoreBE32(Block + 8, last(s2, s1, s0, s3) ^ LoadBE32(rk + 8));
    StoreBE32(Block + 12, last(s3, s2, s1, s0) ^ LoadBE32(rk + 12));
}

void TCipher_Rijndael::EncryptChain(const uint8_t* Source, uint8_t* Dest, size_t Count, uint8_t* F) {
    // Without hardware, the base class runs the chain one EncryptBlock at a time.
    if (m_hardware) return rijndael_hw::EncryptChain(EncKeys(), m_rounds, Source, Dest, Count, F);
    TCipher::EncryptChain(Source, Dest, Count, F);
}

void TCipher_Rijndael::DecryptChain(const uint8_t* Source, uint8_t* Dest, size_t Count, uint8_t* F) {
    if (m_hardware) return rijndael_hw::DecryptChain(DecKeys(), m_rounds, Source, Dest, Count, F);
    TCipher::DecryptChain(Source, Dest, Count, F);
}

std::array<uint8_t, 16> TCipher_Rijndael::RoundKey(int Index) const {
    std::array<uint8_t, 16> out{};
    // Indexes 0..m_rounds read encryption round keys; any other index gives 16 zero bytes.
    if (Index < 0 || Index > m_rounds) return out;
    std::memcpy(out.data(), EncKeys() + 16 * Index, 16);
    return out;
}

}  // namespace sorvel
