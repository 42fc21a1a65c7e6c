// Coding of one symbol in a context: binary contexts, full contexts, and contexts with masked symbols after
// an escape. The encoder and decoder halves mirror each other and share the statistics updates.
#include "coding/ppm/PpmModel.h"

#include <array>
#include <cstddef>

#include "coding/ppm/PpmRecords.h"

namespace sorvel::ppm {

namespace {

constexpr uint8_t kEscExpTable[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

constexpr std::array<uint8_t, 256> MakeEscRow() {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        if (i < 4) t[i] = uint8_t(i);
        else if (i < 12) t[i] = uint8_t(((i - 4) >> 1) + 4);
        else if (i < 44) t[i] = uint8_t(((i - 12) >> 2) + 8);
        else t[i] = uint8_t(((i - 44) >> 3) + 16);
    }
    return t;
}
constexpr std::array<uint8_t, 256> kEscRow = MakeEscRow();
static_assert(kEscRow[255] == 42);

constexpr std::array<uint8_t, 256> MakeBinColumn() {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = uint8_t(i < 6 ? 2 * i : i < 50 ? 12 : 14);
    return t;
}
constexpr std::array<uint8_t, 256> kBinColumn = MakeBinColumn();

// The sum of the counts of the states in [from, to) whose symbols are not masked: two states a step, each
// count kept or dropped by its symbol's byte of all ones or zeros instead of a branch (which would guess
// wrong often).
inline uint32_t UnmaskedSum(const uint8_t* from, const uint8_t* to, const uint8_t* unmasked) {
    uint32_t a = 0, b = 0;
    const uint8_t* s = from;
    for (; to - s >= ptrdiff_t(2 * kStateSize); s += 2 * kStateSize) {
        a += s[1] & unmasked[s[0]];
        b += s[kStateSize + 1] & unmasked[s[kStateSize]];
    }
    if (s != to) a += s[1] & unmasked[s[0]];
    return a + b;
}

}  // namespace

// Binary contexts.

uint16_t& TPpmModel::BinaryProb(uint8_t* ctx) {
    const uint32_t count = ctx[kSingle + 1];
    const uint32_t parentCount = SymbolCount(Ctx(Parent(ctx)));
    if (count == 0 || count > 128 || parentCount == 0 || parentCount > 256) throw TPpmFault{};
    return m_binaryProb[count - 1][m_lastHit + kBinColumn[parentCount - 1]];
}

void TPpmModel::BinaryHit(uint8_t* ctx, uint16_t& prob) {
    uint8_t& count = ctx[kSingle + 1];
    if (count < 128) ++count;
    prob = uint16_t(prob + 128 - ((prob + 32) >> 7));
    m_lastHit = 1;
    m_hitState = m_curContext + kSingle;
    m_arena.Prefetch(Child(ctx + kSingle));  // the next context, wanted right after this symbol
}

void TPpmModel::BinaryMiss(uint8_t* ctx, uint16_t& prob) {
    prob = uint16_t(prob - ((prob + 32) >> 7));
    m_escInit = kEscExpTable[prob >> 10];
    m_maskedCount = 1;
    std::memset(m_unmasked, 0xFF, sizeof m_unmasked);  // the first escape of this symbol
    m_unmasked[ctx[kSingle]] = 0;
    m_lastHit = 0;
    m_hitState = 0;
}

// Contexts with two or more states.

void TPpmModel::ContextHit(uint8_t* ctx, uint32_t statesRef, uint32_t i) {
    uint8_t* states = States(statesRef, i + 1);
    uint8_t* s = StateAt(states, i);
    s[1] = uint8_t(s[1] + 4);
    SetFreqTotal(ctx, FreqTotal(ctx) + 4);
    m_hitState = statesRef + kStateSize * i;
    m_arena.Prefetch(Child(s));
    if (i == 0) {
        if (s[1] > kCountLimit) HalveCounts(m_curContext);
        return;
    }
    uint8_t* before = StateAt(states, i - 1);
    if (s[1] > before[1]) {
        SwapStates(s, before);
        m_hitState -= kStateSize;
        if (before[1] > kCountLimit) HalveCounts(m_curContext);
    }
}

void TPpmModel::ContextEscape(uint8_t* states, uint32_t n) {
    std::memset(m_unmasked, 0xFF, sizeof m_unmasked);  // the first escape of this symbol
    for (uint32_t i = 0; i < n; ++i) m_unmasked[StateAt(states, i)[0]] = 0;
    m_maskedCount = n;
    m_hitState = 0;
}

void TPpmModel::EncodeFirst(TPpmRangeEncoder& rc, int c) {
    m_escapeSteps = 0;
    uint8_t* ctx = Ctx(m_curContext);
    const uint32_t n = SymbolCount(ctx);
    if (n == 1) {
        uint16_t& prob = BinaryProb(ctx);
        if (ctx[kSingle] == c) {
            rc.EncodeBinary(0, prob);
            BinaryHit(ctx, prob);
        } else {
            rc.EncodeBinary(prob, kBinaryScale);
            BinaryMiss(ctx, prob);
        }
        return;
    }
    if (n < 2 || n > 256) throw TPpmFault{};
    const uint32_t total = FreqTotal(ctx);
    const uint32_t statesRef = StatesRef(ctx);
    uint8_t* states = States(statesRef, n);
    if (states[0] == c) {
        const uint32_t count = states[1];
        rc.Encode(0, count, total);
        m_lastHit = 2 * count > total ? 1 : 0;
        ContextHit(ctx, statesRef, 0);
        return;
    }
    m_lastHit = 0;
    uint32_t sum = states[1];
    const uint8_t* const end = states + kStateSize * n;
    for (const uint8_t* s = states + kStateSize; s != end; s += kStateSize) {
        if (s[0] == c) {
            rc.Encode(sum, sum + s[1], total);
            ContextHit(ctx, statesRef, uint32_t(s - states) / kStateSize);
            return;
        }
        sum += s[1];
    }
    rc.Encode(sum, total, total);
    ContextEscape(states, n);
}

void TPpmModel::DecodeFirst(TPpmRangeDecoder& rc) {
    m_escapeSteps = 0;
    uint8_t* ctx = Ctx(m_curContext);
    const uint32_t n = SymbolCount(ctx);
    if (n == 1) {
        uint16_t& prob = BinaryProb(ctx);
        if (rc.GetBinaryCount() < prob) {
            rc.Remove(0, prob);
            BinaryHit(ctx, prob);
        } else {
            rc.Remove(prob, kBinaryScale);
            BinaryMiss(ctx, prob);
        }
        return;
    }
    if (n < 2 || n > 256) throw TPpmFault{};
    const uint32_t total = FreqTotal(ctx);
    const uint32_t statesRef = StatesRef(ctx);
    uint8_t* states = States(statesRef, n);
    const uint32_t count = rc.GetCount(total);
    uint32_t sum = states[1];
    if (count < sum) {
        rc.Remove(0, sum);
        m_lastHit = 2 * sum > total ? 1 : 0;
        ContextHit(ctx, statesRef, 0);
        return;
    }
    m_lastHit = 0;
    const uint8_t* const end = states + kStateSize * n;
    for (const uint8_t* s = states + kStateSize; s != end; s += kStateSize) {
        const uint32_t next = sum + s[1];
        if (count < next) {
            rc.Remove(sum, next);
            ContextHit(ctx, statesRef, uint32_t(s - states) / kStateSize);
            return;
        }
        sum = next;
    }
    rc.Remove(sum, total);
    ContextEscape(states, n);
}

// After an escape: contexts with masked symbols.

bool TPpmModel::EscapeToParent() {
    do {
        ++m_orderDrop;
        // A real chain of parents is at most the model order long; more means a damaged model.
        if (++m_escapeSteps > m_order + 1) throw TPpmFault{};
        m_curContext = Parent(Ctx(m_curContext));
        if (m_curContext == 0) return false;
    } while (SymbolCount(Ctx(m_curContext)) == m_maskedCount);
    return true;
}

TPpmModel::TEscapeStat& TPpmModel::EscapeStat(uint8_t* ctx, uint32_t n, uint32_t d, uint32_t& escape) {
    if (n == 256) {
        escape = 1;
        return m_escapeStatNone;
    }
    const int parentCount = int(SymbolCount(Ctx(Parent(ctx))));
    const uint32_t k = (int(d) < parentCount - int(n) ? 1 : 0) + (FreqTotal(ctx) < 11 * n ? 2 : 0) +
                       (m_maskedCount > d ? 4 : 0);
    TEscapeStat& r = m_escapeStat[kEscRow[d - 1]][k];
    const uint32_t m = uint32_t(r.Sum) >> r.Shift;
    r.Sum = uint16_t(r.Sum - m);
    escape = m % 1024;
    if (escape == 0) escape = 1;
    return r;
}

void TPpmModel::MaskedHit(uint8_t* ctx, TEscapeStat& stat, uint32_t stateRef) {
    if (stat.Shift < 7 && --stat.Countdown == 0) {
        stat.Sum = uint16_t(stat.Sum * 2);
        stat.Countdown = uint8_t(3 << stat.Shift);
        ++stat.Shift;
    }
    m_hitState = stateRef;
    uint8_t* s = State(stateRef);
    m_arena.Prefetch(Child(s));
    s[1] = uint8_t(s[1] + 4);
    SetFreqTotal(ctx, FreqTotal(ctx) + 4);
    if (s[1] > kCountLimit) HalveCounts(m_curContext);
}

void TPpmModel::EncodeMasked(TPpmRangeEncoder& rc, int c) {
    uint8_t* ctx = Ctx(m_curContext);
    const uint32_t n = SymbolCount(ctx);
    if (n < 2 || n > 256 || m_maskedCount >= n) throw TPpmFault{};
    const uint32_t d = n - m_maskedCount;
    uint32_t escape = 0;
    TEscapeStat& stat = EscapeStat(ctx, n, d, escape);
    const uint32_t statesRef = StatesRef(ctx);
    const uint8_t* states = States(statesRef, n);
    uint8_t* const unmasked = m_unmasked;
    const uint8_t* const end = states + kStateSize * n;
    // Up to the symbol: the unmasked sum below it, and each state masked on the way (all of them when the
    // symbol is not here, which is what the escape needs; after a hit the next escape clears the table).
    uint32_t below = 0;
    const uint8_t* s = states;
    for (; end - s >= ptrdiff_t(2 * kStateSize); s += 2 * kStateSize) {  // two states a step
        if (s[0] == c) break;
        below += s[1] & unmasked[s[0]];
        unmasked[s[0]] = 0;
        if (s[kStateSize] == c) {
            s += kStateSize;
            break;
        }
        below += s[kStateSize + 1] & unmasked[s[kStateSize]];
        unmasked[s[kStateSize]] = 0;
    }
    for (; s != end && s[0] != c; s += kStateSize) {
        below += s[1] & unmasked[s[0]];
        unmasked[s[0]] = 0;
    }
    // A masked symbol is not coded here (a model that is whole never gets there).
    if (s != end && unmasked[c]) {
        const uint32_t total = escape + below + s[1] + UnmaskedSum(s + kStateSize, end, unmasked);
        rc.Encode(below, below + s[1], total);
        MaskedHit(ctx, stat, statesRef + uint32_t(s - states));
        return;
    }
    const uint32_t sum = below + UnmaskedSum(s, end, unmasked);
    for (; s != end; s += kStateSize) unmasked[s[0]] = 0;
    const uint32_t total = escape + sum;
    rc.Encode(sum, total, total);
    stat.Sum = uint16_t(stat.Sum + total);
    m_maskedCount = n;
    m_hitState = 0;
}

void TPpmModel::DecodeMasked(TPpmRangeDecoder& rc) {
    uint8_t* ctx = Ctx(m_curContext);
    const uint32_t n = SymbolCount(ctx);
    if (n < 2 || n > 256 || m_maskedCount >= n) throw TPpmFault{};
    const uint32_t d = n - m_maskedCount;
    uint32_t escape = 0;
    TEscapeStat& stat = EscapeStat(ctx, n, d, escape);
    const uint32_t statesRef = StatesRef(ctx);
    uint8_t* states = States(statesRef, n);
    uint8_t* const unmasked = m_unmasked;
    const uint8_t* const end = states + kStateSize * n;
    // The total, then the walk to the decoded count; the masks are written only on an escape (after a hit
    // the next escape clears the table anyway).
    const uint32_t unmaskedSum = UnmaskedSum(states, end, unmasked);
    const uint32_t total = escape + unmaskedSum;
    const uint32_t count = rc.GetCount(total);
    if (count < unmaskedSum) {
        // A masked state adds nothing, so the first state that takes the sum past the count is unmasked.
        uint32_t sum = 0;
        for (const uint8_t* s = states; s != end; s += kStateSize) {
            const uint32_t counted = s[1] & unmasked[s[0]];
            sum += counted;
            if (count < sum) {
                rc.Remove(sum - counted, sum);
                MaskedHit(ctx, stat, statesRef + uint32_t(s - states));
                return;
            }
        }
    }
    rc.Remove(unmaskedSum, total);
    for (const uint8_t* s = states; s != end; s += kStateSize) unmasked[s[0]] = 0;
    stat.Sum = uint16_t(stat.Sum + total);
    m_maskedCount = n;
    m_hitState = 0;
}

}  // namespace sorvel::ppm
