#include "coding/ppm/PpmModel.h"

#include <array>
#include <cstring>
#include <utility>

#include "platform/ByteOrder.h"

namespace sorvel::ppm {

namespace {

// Record layouts inside the arena.
// Context (one unit): 0 SymbolCount u16 | 2 FreqTotal u16 | 4 States ref | 8 Parent ref;
//   binary: the single state at 2..7; pending: 2 PendingSym, 4 PendingNext ref.
// State (6 bytes): 0 Sym | 1 Count | 2 Child ref.
constexpr uint32_t kSingle = 2;
constexpr uint32_t kStateSize = 6;
constexpr uint32_t kCountLimit = 124;
constexpr uint32_t kBinaryScale = 1u << kBinaryShift;

uint32_t SymbolCount(const uint8_t* ctx) { return LoadLE16(ctx); }
void SetSymbolCount(uint8_t* ctx, uint32_t n) { StoreLE16(ctx, uint16_t(n)); }
uint32_t FreqTotal(const uint8_t* ctx) { return LoadLE16(ctx + 2); }
void SetFreqTotal(uint8_t* ctx, uint32_t v) { StoreLE16(ctx + 2, uint16_t(v)); }
uint32_t StatesRef(const uint8_t* ctx) { return LoadLE32(ctx + 4); }
void SetStatesRef(uint8_t* ctx, uint32_t r) { StoreLE32(ctx + 4, r); }
uint32_t Parent(const uint8_t* ctx) { return LoadLE32(ctx + 8); }
void SetParent(uint8_t* ctx, uint32_t r) { StoreLE32(ctx + 8, r); }

uint8_t* StateAt(uint8_t* states, uint32_t i) { return states + kStateSize * i; }
uint32_t Child(const uint8_t* s) { return LoadLE32(s + 2); }
void SetChild(uint8_t* s, uint32_t r) { StoreLE32(s + 2, r); }
void SwapStates(uint8_t* a, uint8_t* b) {
    uint8_t t[kStateSize];
    std::memcpy(t, a, kStateSize);
    std::memcpy(a, b, kStateSize);
    std::memcpy(b, t, kStateSize);
}

constexpr uint16_t kBinEscInit[16] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x5FFB, 0x5545, 0x63D1, 0x5D9D,
                                      0x64A1, 0x5ABC, 0x6632, 0x6051, 0x68F6, 0x549B, 0x6BCA, 0x3AB0};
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

}  // namespace

bool TPpmModel::Begin(int order, uint32_t memoryBytes) {
    if (order < kMinOrder || order > kMaxOrder) return false;
    if (!m_arena.Allocate(memoryBytes)) return false;
    m_order = order;
    m_escInit = 0;
    m_restarts = 0;
    StartModel();
    return true;
}

void TPpmModel::StartModel() {
    m_arena.Reset();
    const uint32_t root = m_arena.AllocContextUnit();
    const uint32_t rootStates = m_arena.AllocUnits(128);
    uint8_t* r = Ctx(root);
    SetSymbolCount(r, 256);
    SetFreqTotal(r, 257);
    SetStatesRef(r, rootStates);
    SetParent(r, 0);
    uint8_t* states = States(rootStates, 256);
    for (uint32_t i = 0; i < 256; ++i) {
        uint8_t* s = StateAt(states, i);
        s[0] = uint8_t(i);
        s[1] = 1;
        SetChild(s, 0);
    }
    m_lastHit = 0;
    m_orderDrop = 1;

    // A chain of contexts for a run of zeros up to the model order, as if the block started after one.
    uint32_t prev = root;
    uint32_t slot = rootStates;
    uint32_t c = 0;
    for (int i = 1;; ++i) {
        c = m_arena.AllocContextUnit();
        SetChild(State(slot), c);
        uint8_t* cp = Ctx(c);
        SetSymbolCount(cp, 1);
        SetParent(cp, prev);
        if (i == m_order) break;
        cp[kSingle] = 0;
        cp[kSingle + 1] = 1;
        slot = c + kSingle;
        prev = c;
    }
    SetSymbolCount(Ctx(c), 0);
    m_pendingTail = c;
    m_curContext = m_topContext = prev;

    for (uint32_t i = 0; i < 128; ++i)
        for (uint32_t k = 0; k < 16; ++k) m_binaryProb[i][k] = uint16_t(0x4000 - kBinEscInit[k] / (i + 2));
    for (uint32_t i = 0; i < 43; ++i)
        for (uint32_t k = 0; k < 8; ++k) m_escapeStat[i][k] = {uint16_t((4 * i + 10) << 3), 3, 3};
    m_escapeStatNone.Shift = 7;
    std::memset(m_symbolMask, 0, sizeof m_symbolMask);
    m_maskStamp = 1;
}

void TPpmModel::Restart() {
    ++m_restarts;
    StartModel();
    m_maskStamp = 0;
}

// ---- binary contexts ----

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
}

void TPpmModel::BinaryMiss(uint8_t* ctx, uint16_t& prob) {
    prob = uint16_t(prob - ((prob + 32) >> 7));
    m_escInit = kEscExpTable[prob >> 10];
    m_maskedCount = 1;
    m_symbolMask[ctx[kSingle]] = m_maskStamp;
    m_lastHit = 0;
    m_hitState = 0;
}

// ---- contexts with two or more states ----

void TPpmModel::ContextHit(uint8_t* ctx, uint32_t statesRef, uint32_t i) {
    uint8_t* states = States(statesRef, i + 1);
    uint8_t* s = StateAt(states, i);
    s[1] = uint8_t(s[1] + 4);
    SetFreqTotal(ctx, FreqTotal(ctx) + 4);
    m_hitState = statesRef + kStateSize * i;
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
    for (uint32_t i = 0; i < n; ++i) m_symbolMask[StateAt(states, i)[0]] = m_maskStamp;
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
    for (uint32_t i = 1; i < n; ++i) {
        const uint8_t* s = StateAt(states, i);
        if (s[0] == c) {
            rc.Encode(sum, sum + s[1], total);
            ContextHit(ctx, statesRef, i);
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
    for (uint32_t i = 1; i < n; ++i) {
        const uint32_t next = sum + StateAt(states, i)[1];
        if (count < next) {
            rc.Remove(sum, next);
            ContextHit(ctx, statesRef, i);
            return;
        }
        sum = next;
    }
    rc.Remove(sum, total);
    ContextEscape(states, n);
}

// ---- escapes: contexts with masked symbols ----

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
    s[1] = uint8_t(s[1] + 4);
    SetFreqTotal(ctx, FreqTotal(ctx) + 4);
    if (s[1] > kCountLimit) HalveCounts(m_curContext);
    ++m_maskStamp;
}

void TPpmModel::EncodeMasked(TPpmRangeEncoder& rc, int c) {
    uint8_t* ctx = Ctx(m_curContext);
    const uint32_t n = SymbolCount(ctx);
    if (n < 2 || n > 256 || m_maskedCount >= n) throw TPpmFault{};
    const uint32_t d = n - m_maskedCount;
    uint32_t escape = 0;
    TEscapeStat& stat = EscapeStat(ctx, n, d, escape);
    const uint32_t statesRef = StatesRef(ctx);
    uint8_t* states = States(statesRef, n);
    uint32_t unmaskedSum = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* s = StateAt(states, i);
        if (m_symbolMask[s[0]] != m_maskStamp) unmaskedSum += s[1];
    }
    const uint32_t total = escape + unmaskedSum;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* s = StateAt(states, i);
        if (m_symbolMask[s[0]] == m_maskStamp) continue;
        sum += s[1];
        if (s[0] == c) {
            rc.Encode(sum - s[1], sum, total);
            MaskedHit(ctx, stat, statesRef + kStateSize * i);
            return;
        }
        m_symbolMask[s[0]] = m_maskStamp;
    }
    rc.Encode(unmaskedSum, total, total);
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
    uint8_t unmasked[256];
    uint32_t found = 0;
    uint32_t unmaskedSum = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* s = StateAt(states, i);
        if (m_symbolMask[s[0]] == m_maskStamp) continue;
        unmasked[found++] = uint8_t(i);
        unmaskedSum += s[1];
    }
    const uint32_t total = escape + unmaskedSum;
    const uint32_t count = rc.GetCount(total);
    if (count < unmaskedSum) {
        uint32_t sum = 0;
        for (uint32_t j = 0; j < found; ++j) {
            const uint32_t i = unmasked[j];
            sum += StateAt(states, i)[1];
            if (count < sum) {
                rc.Remove(sum - StateAt(states, i)[1], sum);
                MaskedHit(ctx, stat, statesRef + kStateSize * i);
                return;
            }
        }
    }
    rc.Remove(unmaskedSum, total);
    for (uint32_t j = 0; j < found; ++j) m_symbolMask[StateAt(states, unmasked[j])[0]] = m_maskStamp;
    stat.Sum = uint16_t(stat.Sum + total);
    m_maskedCount = n;
    m_hitState = 0;
}

// ---- model update ----

void TPpmModel::HalveCounts(uint32_t ctxRef) {
    uint8_t* ctx = Ctx(ctxRef);
    const uint32_t oldN = SymbolCount(ctx);
    if (oldN < 2 || oldN > 256) throw TPpmFault{};
    const uint32_t statesRef = StatesRef(ctx);
    uint8_t* states = States(statesRef, oldN);
    const uint32_t offset = m_hitState - statesRef;
    if (m_hitState < statesRef || offset % kStateSize != 0 || offset / kStateSize >= oldN) throw TPpmFault{};
    for (uint32_t i = offset / kStateSize; i > 0; --i) SwapStates(StateAt(states, i), StateAt(states, i - 1));
    states[1] = uint8_t(states[1] + 4);
    SetFreqTotal(ctx, FreqTotal(ctx) + 4);

    int32_t escFreq = int32_t(FreqTotal(ctx)) - int32_t(states[1]);
    const uint32_t adder = m_orderDrop != 0 ? 1 : 0;
    states[1] = uint8_t((states[1] + adder) >> 1);
    uint32_t freqTotal = states[1];
    for (uint32_t i = 1; i < oldN; ++i) {
        uint8_t* s = StateAt(states, i);
        escFreq -= s[1];
        s[1] = uint8_t((s[1] + adder) >> 1);
        freqTotal += s[1];
        if (s[1] > StateAt(states, i - 1)[1]) {
            uint8_t moving[kStateSize];
            std::memcpy(moving, s, kStateSize);
            uint32_t j = i;
            do {
                std::memcpy(StateAt(states, j), StateAt(states, j - 1), kStateSize);
            } while (--j != 0 && moving[1] > StateAt(states, j - 1)[1]);
            std::memcpy(StateAt(states, j), moving, kStateSize);
        }
    }
    SetFreqTotal(ctx, freqTotal);

    uint32_t n = oldN;
    if (StateAt(states, n - 1)[1] == 0) {
        uint32_t zeros = 0;
        while (n > 1 && StateAt(states, n - 1)[1] == 0) {
            ++zeros;
            --n;
        }
        escFreq += int32_t(zeros);
        SetSymbolCount(ctx, n);
        if (n == 1) {
            uint8_t t[kStateSize];
            std::memcpy(t, states, kStateSize);
            do {
                t[1] = uint8_t(t[1] - (t[1] >> 1));
                escFreq >>= 1;
            } while (escFreq > 1);
            m_arena.FreeUnitsTo(statesRef, (oldN + 1) / 2);
            std::memcpy(ctx + kSingle, t, kStateSize);
            m_hitState = ctxRef + kSingle;
            return;
        }
    }
    escFreq -= escFreq >> 1;
    SetFreqTotal(ctx, FreqTotal(ctx) + uint32_t(escFreq));
    uint32_t newRef = statesRef;
    if ((oldN + 1) / 2 != (n + 1) / 2) {
        newRef = m_arena.ReduceUnits(statesRef, (oldN + 1) / 2, (n + 1) / 2);
        SetStatesRef(ctx, newRef);
    }
    m_hitState = newRef;
}

uint32_t TPpmModel::FindState(uint32_t ctxRef, uint8_t sym) {
    uint8_t* ctx = Ctx(ctxRef);
    const uint32_t n = SymbolCount(ctx);
    if (n == 1) return ctxRef + kSingle;
    if (n < 2 || n > 256) throw TPpmFault{};
    const uint32_t statesRef = StatesRef(ctx);
    uint8_t* states = States(statesRef, n);
    for (uint32_t i = 0; i < n; ++i)
        if (StateAt(states, i)[0] == sym) return statesRef + kStateSize * i;
    throw TPpmFault{};
}

bool TPpmModel::BuildContexts(int skip, uint32_t start) {
    const uint8_t hitSym = State(m_hitState)[0];
    const uint32_t up = Child(State(m_hitState));
    uint32_t list[kMaxOrder + 1];
    uint32_t listed = 0;
    uint32_t pc = m_curContext;
    uint32_t s = 0;
    bool search = true;

    if (skip == 0) {
        list[listed++] = m_hitState;
        if (Parent(Ctx(pc)) == 0) search = false;
    }
    if (search) {
        if (skip == 2) pc = Parent(Ctx(pc));
        bool first = true;
        for (;;) {
            pc = Parent(Ctx(pc));
            if (first && start) s = start;
            else s = FindState(pc, hitSym);
            first = false;
            const uint32_t child = Child(State(s));
            if (child != up) {
                pc = child;
                break;
            }
            if (listed >= uint32_t(m_order)) throw TPpmFault{};
            list[listed++] = s;
            if (Parent(Ctx(pc)) == 0) break;
        }
    }

    // The new state lives in the pending context's own single-state bytes; only its count is new.
    uint8_t* upCtx = Ctx(up);
    uint8_t* pcCtx = Ctx(pc);
    const uint32_t pcCount = SymbolCount(pcCtx);
    uint8_t upCount;
    if (pcCount == 1) {
        upCount = pcCtx[kSingle + 1];
    } else {
        const uint8_t* ps = State(FindState(pc, upCtx[kSingle]));
        const uint32_t cf = ps[1] - 1u;
        const uint32_t s0 = FreqTotal(pcCtx) - pcCount - cf;
        uint32_t extra;
        if (2 * cf <= s0) {
            extra = 5 * cf > s0 ? 1 : 0;
        } else {
            if (s0 == 0) throw TPpmFault{};
            extra = (2 * cf + 3 * s0 - 1) / (2 * s0);
        }
        upCount = uint8_t(1 + extra);
    }
    upCtx[kSingle + 1] = upCount;
    uint8_t single[kStateSize];
    std::memcpy(single, upCtx + kSingle, kStateSize);

    while (listed > 0) {
        const uint32_t c = m_arena.AllocContextUnit();
        if (!c) return false;
        SetChild(State(list[--listed]), c);
        uint8_t* cp = Ctx(c);
        SetSymbolCount(cp, 1);
        SetParent(cp, pc);
        std::memcpy(cp + kSingle, single, kStateSize);
        pc = c;
    }
    if (m_orderDrop == 0) {
        upCtx = Ctx(up);
        SetSymbolCount(upCtx, 1);
        SetParent(upCtx, pc);
    }
    return true;
}

void TPpmModel::LearnSymbol() {
    const uint8_t* hit = State(m_hitState);
    const uint8_t fsSym = hit[0];
    const uint32_t fsCount = hit[1];
    const uint32_t fsChild = Child(hit);

    // The parent learns the symbol a little too.
    uint32_t p = 0;
    const uint32_t parentRef = Parent(Ctx(m_curContext));
    if (fsCount < 31 && parentRef != 0) {
        uint8_t* pctx = Ctx(parentRef);
        if (SymbolCount(pctx) == 1) {
            if (pctx[kSingle + 1] < 32) ++pctx[kSingle + 1];
            p = parentRef + kSingle;
        } else {
            p = FindState(parentRef, fsSym);
            const uint32_t first = StatesRef(pctx);
            uint8_t* ps = State(p);
            if (p != first) {
                uint8_t* before = State(p - kStateSize);
                if (ps[1] >= before[1]) {
                    SwapStates(ps, before);
                    p -= kStateSize;
                    ps = before;
                }
            }
            if (ps[1] < 108) {
                ps[1] = uint8_t(ps[1] + 2);
                SetFreqTotal(pctx, FreqTotal(pctx) + 2);
            }
        }
    }

    if (m_orderDrop == 0) {
        if (!BuildContexts(2, 0)) return Restart();
        m_curContext = m_topContext = fsChild;
        return;
    }

    uint32_t newChild;
    int skip;
    if (--m_orderDrop == 0) {
        newChild = fsChild;
        skip = 1;
    } else {
        newChild = m_arena.AllocContextUnit();
        if (!newChild) return Restart();
        SetSymbolCount(Ctx(newChild), 0);
        skip = 0;
    }

    uint8_t* tail = Ctx(m_pendingTail);
    if (SymbolCount(tail) == 0) {
        tail[kSingle] = fsSym;
        StoreLE32(tail + 4, newChild);
    }

    uint8_t* cur = Ctx(m_curContext);
    const uint32_t ns = SymbolCount(cur);
    const uint32_t s0 = FreqTotal(cur) - ns - (fsCount - 1);

    uint32_t steps = 0;
    for (uint32_t pcRef = m_topContext; pcRef != m_curContext; pcRef = Parent(Ctx(pcRef))) {
        if (++steps > uint32_t(m_order) + 1) throw TPpmFault{};
        uint8_t* pc = Ctx(pcRef);
        const uint32_t ns1 = SymbolCount(pc);
        if (ns1 != 1) {
            if (ns1 == 0 || ns1 >= 256) throw TPpmFault{};
            if ((ns1 & 1) == 0) {
                const uint32_t grown = m_arena.GrowUnits(StatesRef(pc), ns1 / 2);
                if (!grown) return Restart();
                SetStatesRef(pc, grown);
            }
            const uint32_t ft = FreqTotal(pc);
            const uint32_t fewer = 2 * ns1 < ns ? 1 : 0;
            const uint32_t muchFewer = (4 * ns1 <= ns && ft <= 8 * ns1) ? 2 : 0;
            SetFreqTotal(pc, ft + fewer + muchFewer);
        } else {
            const uint32_t block = m_arena.AllocUnits(1);
            if (!block) return Restart();
            uint8_t* first = State(block);
            std::memcpy(first, pc + kSingle, kStateSize);
            SetStatesRef(pc, block);
            first[1] = first[1] < 30 ? uint8_t(2 * first[1]) : uint8_t(120);
            SetFreqTotal(pc, first[1] + m_escInit + (ns > 3 ? 1 : 0));
        }
        const uint32_t cf = 2 * fsCount * (FreqTotal(pc) + 6);
        const uint32_t sf = s0 + FreqTotal(pc);
        uint32_t c;
        if (cf < 6 * sf) {
            c = 1 + (cf > sf ? 1 : 0) + (cf >= 4 * sf ? 1 : 0);
            SetFreqTotal(pc, FreqTotal(pc) + 3);
        } else {
            c = 4 + (cf >= 9 * sf ? 1 : 0) + (cf >= 12 * sf ? 1 : 0) + (cf >= 15 * sf ? 1 : 0);
            SetFreqTotal(pc, FreqTotal(pc) + c);
        }
        uint8_t* added = StateAt(States(StatesRef(pc), ns1 + 1), ns1);
        added[0] = fsSym;
        added[1] = uint8_t(c);
        SetChild(added, newChild);
        SetSymbolCount(pc, ns1 + 1);
    }

    if (fsChild != 0) {
        if (SymbolCount(Ctx(fsChild)) == 0 && !BuildContexts(skip, p)) return Restart();
        m_curContext = Child(State(m_hitState));
    } else {
        SetChild(State(m_hitState), newChild);
        ++m_orderDrop;
    }
    m_topContext = m_curContext;
    m_pendingTail = newChild;
}

void TPpmModel::Update() {
    if (m_orderDrop == 0) {
        const uint32_t child = Child(State(m_hitState));
        if (child != 0 && SymbolCount(Ctx(child)) != 0) {
            m_curContext = m_topContext = child;
            return;
        }
    }
    LearnSymbol();
    if (m_maskStamp == 0) {
        m_maskStamp = 1;
        std::memset(m_symbolMask, 0, sizeof m_symbolMask);
    }
}

}  // namespace sorvel::ppm
