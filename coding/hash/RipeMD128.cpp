/*
 * Compresses one 64-byte block for RIPEMD-128 through the shared line-pair rounds; the buffering,
 * padding and initial state come from the MD4 base.
 */
#include "coding/hash/RipeMD128.h"

#include "coding/SecureWipe.h"
#include "coding/hash/RipeMDRounds.h"
#include "platform/ByteOrder.h"

namespace sorvel {

void THash_RipeMD128::Transform(const uint8_t* Block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE32(Block + 4 * i);
    ripemd::TLine l{m_state[0], m_state[1], m_state[2], m_state[3]};
    ripemd::TLine r = l;
    for (int round = 0; round < 4; ++round) {
        ripemd::RunRound(l, x, round, false);
        ripemd::RunRound(r, x, round, true);
    }
    // The new word 0 waits in t because the last assignment still needs the old m_state[0].
    const uint32_t t = m_state[1] + l.c + r.d;
    m_state[1] = m_state[2] + l.d + r.a;
    m_state[2] = m_state[3] + l.a + r.b;
    m_state[3] = m_state[0] + l.b + r.c;
    m_state[0] = t;
    SecureZero(x, sizeof(x));
}

}  // namespace sorvel
