/*
 * Computes an MD4 digest. Update collects input into 64-byte blocks and passes each full block to
 * Transform, which folds it into four 32-bit chaining words with three rounds of sixteen steps.
 * Finish pads the last block and writes the chaining words little-endian into m_digest. m_count is
 * a 32-bit byte counter, so the length written in the padding wraps. Reset must come before each
 * digest, because Finish clears the state.
 */
#include "coding/hash/MD4.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "coding/SecureWipe.h"
#include "platform/ByteOrder.h"

namespace sorvel {

THash_MD4::~THash_MD4() {
    SecureZero(m_digest.data(), m_digest.size());
    SecureZero(m_state.data(), sizeof(m_state));
    SecureZero(m_buffer.data(), m_buffer.size());
}

void THash_MD4::Reset() {
    m_state = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0, 0, 0, 0};
    SecureZero(m_buffer.data(), m_buffer.size());
    SecureZero(m_digest.data(), m_digest.size());
    m_count = 0;
}

void THash_MD4::Update(const void* Data, int32_t Size) {
    if (!Data || Size <= 0) return;
    const auto* p = static_cast<const uint8_t*>(Data);
    size_t left = size_t(Size);
    // Bytes already waiting in m_buffer: with m_count = 60 and Size = 10, four bytes complete the
    // buffer and six go to its start, and 70 % 64 is 6 again.
    size_t used = m_count % 64;
    m_count += uint32_t(Size);
    if (used) {
        const size_t take = std::min(left, 64 - used);
        std::memcpy(m_buffer.data() + used, p, take);
        p += take;
        left -= take;
        // The buffer is still not full, so the input is used up and no block is ready.
        if (used + take < 64) return;
        Transform(m_buffer.data());
    }
    for (; left >= 64; p += 64, left -= 64) Transform(p);  // straight from the input: no copy
    std::memcpy(m_buffer.data(), p, left);
}

void THash_MD4::Finish() {
    size_t used = m_count % 64;
    // used is below 64 here, so there is always room for the 0x80 byte.
    m_buffer[used++] = 0x80;
    std::memset(m_buffer.data() + used, 0, 64 - used);
    // If more than 56 bytes are in use after the 0x80 byte, the length cannot fit: used = 55 pads
    // in one block, while used = 56 needs an extra, all-zero block.
    if (64 - used < 8) {
        Transform(m_buffer.data());
        m_buffer.fill(0);
    }
    StoreLE32(m_buffer.data() + 56, m_count * 8);  // the upper 32 bits of the bit count stay 0
    StoreLE32(m_buffer.data() + 60, 0);
    Transform(m_buffer.data());
    SecureZero(m_buffer.data(), m_buffer.size());
    const int32_t words = DigestSize() / 4;
    // The digest has DigestSize / 4 words, taken from m_state in order.
    for (int32_t i = 0; i < words; ++i) StoreLE32(m_digest.data() + 4 * i, m_state[size_t(i)]);
    // Only the digest stays readable, so that the key set-up can overwrite the sole copy of the key.
    SecureZero(m_state.data(), sizeof(m_state));
}

void THash_MD4::Transform(const uint8_t* Block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE32(Block + 4 * i);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];

    // f picks each bit from v where u has it set and from w elsewhere; g is the bitwise majority
    // of its inputs; h is their parity.
    auto f = [](uint32_t u, uint32_t v, uint32_t w) { return (u & v) | (~u & w); };
    auto g = [](uint32_t u, uint32_t v, uint32_t w) { return (u & v) | (u & w) | (v & w); };
    auto h = [](uint32_t u, uint32_t v, uint32_t w) { return u ^ v ^ w; };

    static constexpr int kShift1[4] = {3, 7, 11, 19};
    static constexpr int kShift2[4] = {3, 5, 9, 13};
    static constexpr int kShift3[4] = {3, 9, 11, 15};
    // kOrder2[i] is 4 * (i % 4) + i / 4, which reads the words column-wise; kOrder3[i] is i with
    // its four bits reversed, so 1 maps to 8.
    static constexpr int kOrder2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    static constexpr int kOrder3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};

    // Each step updates one of a, d, c, b in turn; rotating the names keeps one formula per round.
    for (int i = 0; i < 16; ++i) {
        const uint32_t t = std::rotl(a + f(b, c, d) + x[i], kShift1[i % 4]);
        a = d; d = c; c = b; b = t;
    }
    for (int i = 0; i < 16; ++i) {
        const uint32_t t = std::rotl(a + g(b, c, d) + x[kOrder2[i]] + 0x5A827999u, kShift2[i % 4]);
        a = d; d = c; c = b; b = t;
    }
    for (int i = 0; i < 16; ++i) {
        const uint32_t t = std::rotl(a + h(b, c, d) + x[kOrder3[i]] + 0x6ED9EBA1u, kShift3[i % 4]);
        a = d; d = c; c = b; b = t;
    }
    // Each round has sixteen steps, a multiple of four, so a, b, c and d again hold the values of
    // their own names when they are added to the state.
    m_state[0] += a; m_state[1] += b; m_state[2] += c; m_state[3] += d;
    SecureZero(x, sizeof(x));
}

}  // namespace sorvel
