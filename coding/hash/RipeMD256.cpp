/*
 * Gives RIPEMD-256 its eight-word initial state and its block compression. Two independent
 * four-word lines run the shared rounds and swap one word after each round, and each line adds
 * into its own half of the state.
 */
#include "coding/hash/RipeMD256.h"

#include <utility>

#include "coding/SecureWipe.h"
#include "coding/hash/RipeMDRounds.h"
#include "platform/ByteOrder.h"

namespace sorvel {

void THash_RipeMD256::Reset() {
    // Runs first so the base's buffering is reset; the assignment after it overrides whatever
    // state words the base set.
    THash_MD4::Reset();
    m_state = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u,
               0x76543210u, 0xFEDCBA98u, 0x89ABCDEFu, 0x01234567u};
}

void THash_RipeMD256::Transform(const uint8_t* Block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE32(Block + 4 * i);
    ripemd::TLine l{m_state[0], m_state[1], m_state[2], m_state[3]};
    ripemd::TLine r{m_state[4], m_state[5], m_state[6], m_state[7]};
    // Member pointers pick the swapped word: a after round 0, b after round 1, c after round 2, d
    // after round 3.
    uint32_t ripemd::TLine::*const exchanged[4] = {&ripemd::TLine::a, &ripemd::TLine::b, &ripemd::TLine::c,
                                                   &ripemd::TLine::d};
    for (int round = 0; round < 4; ++round) {
        ripemd::RunRound(l, x, round, false);
        ripemd::RunRound(r, x, round, true);
        std::swap(l.*exchanged[round], r.*exchanged[round]);
    }
    m_state[0] += l.a; m_state[1] += l.b; m_state[2] += l.c; m_state[3] += l.d;
    m_state[4] += r.a; m_state[5] += r.b; m_state[6] += r.c; m_state[7] += r.d;
    SecureZero(x, sizeof(x));
}

}  // namespace sorvel
