// Starting, updating and restarting the PPM model: new states and contexts, count halving.
#include "coding/ppm/PpmModel.h"

#include <cstddef>

#include "coding/ppm/PpmRecords.h"

namespace sorvel::ppm {

namespace {

constexpr uint16_t kBinEscInit[16] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x5FFB, 0x5545, 0x63D1, 0x5D9D,
                                      0x64A1, 0x5ABC, 0x6632, 0x6051, 0x68F6, 0x549B, 0x6BCA, 0x3AB0};

}  // namespace

// Fails when the order is out of range or the arena cannot be had; otherwise the counters start
// from zero and the model is built afresh.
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
    // 128 units hold the root's 256 states, two states to a unit; this is why a context of n
    // states uses (n + 1) / 2 units elsewhere.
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
    // Each pass hangs a new context under the previous state and gives it a single state for
    // symbol 0 with count 1. Order 3 builds three contexts below the root.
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
    // The deepest context has no states. It is the pending tail that the next learned symbol
    // fills, and the current context is its parent.
    SetSymbolCount(Ctx(c), 0);
    m_pendingTail = c;
    m_curContext = m_topContext = prev;

    for (uint32_t i = 0; i < 128; ++i)
        for (uint32_t k = 0; k < 16; ++k) m_binaryProb[i][k] = uint16_t(0x4000 - kBinEscInit[k] / (i + 2));
    for (uint32_t i = 0; i < 43; ++i)
        for (uint32_t k = 0; k < 8; ++k) m_escapeStat[i][k] = {uint16_t((4 * i + 10) << 3), 3, 3};
    m_escapeStatNone = {0, 7, 0};  // never adapts: its Shift keeps the update off
    std::memset(m_unmasked, 0xFF, sizeof m_unmasked);
}

void TPpmModel::Restart() {
    ++m_restarts;
    StartModel();
}

// Halves all counts of a context. First the hit state moves to the front with 4 added. Counts are
// rounded up except at order drop 0. An insertion step keeps the states sorted by descending
// count. States halved to 0 are dropped, and their share goes to the escape estimate. A context
// left with one state becomes binary, holding that state in its own bytes, and its block is freed.
// m_hitState ends on the first state.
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

    // Starts as the total minus the first count; after each old count is subtracted, it holds the
    // part of the total not in any count.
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
        // The survivor's count is halved rounding up while escFreq is halved down to 1 or less, so
        // count 9 with escFreq 4 becomes 5, then 3.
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
    // The block moves only when its unit count changes: 6 states to 5 keeps 3 units and the same
    // block.
    if ((oldN + 1) / 2 != (n + 1) / 2) {
        newRef = m_arena.ReduceUnits(statesRef, (oldN + 1) / 2, (n + 1) / 2);
        SetStatesRef(ctx, newRef);
    }
    m_hitState = newRef;
}

// A binary context answers with its single state without checking the symbol; a symbol missing
// from a larger context is a broken invariant.
uint32_t TPpmModel::FindState(uint32_t ctxRef, uint8_t sym) {
    uint8_t* ctx = Ctx(ctxRef);
    const uint32_t n = SymbolCount(ctx);
    if (n == 1) return ctxRef + kSingle;
    if (n < 2 || n > 256) throw TPpmFault{};
    const uint32_t statesRef = StatesRef(ctx);
    const uint8_t* states = States(statesRef, n);
    const uint8_t* const end = states + kStateSize * n;
    const uint8_t* s = states;
    // Two states a step (n is at least 2); the odd last one after the loop.
    for (; end - s >= 2 * ptrdiff_t(kStateSize); s += 2 * kStateSize) {
        if (s[0] == sym) return statesRef + uint32_t(s - states);
        if (s[kStateSize] == sym) return statesRef + uint32_t(s - states) + kStateSize;
    }
    if (s != end && s[0] == sym) return statesRef + uint32_t(s - states);
    throw TPpmFault{};
}

// Walks up the parents from the current context, one level higher for skip 2, and finds the
// symbol's state in each (start replaces the first lookup). It collects states whose child is
// still up and stops at the first state with another child, whose context becomes the attach
// point. Then it hangs one new binary context per collected state, from the top down, each holding
// up's state.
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
    // A binary parent gives its count. Otherwise the symbol's count cf is weighed against the rest
    // s0: cf 3 and s0 10 give 2*3 <= 10 and 15 > 10, so count 2; cf 10 and s0 4 give (20 + 12 - 1)
    // / 8 = 3, so count 4.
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

    // False on exhaustion lets the caller restart the model.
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

// First the parent context learns the symbol. A binary parent's count rises up to 32; otherwise
// the symbol's state moves ahead of a predecessor with no greater count and gains 2 while below
// 108. Then every context from the top context down to the current one receives a new state for
// the symbol. Running out of arena restarts the model.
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
    // When the drop reaches 0, the hit state's child serves as the new child. Otherwise a new
    // context unit with SymbolCount 0 is made, marking it pending.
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
        Store32(tail + 4, newChild);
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
            // Two states share a unit, so an even count means a full block: 4 states in 2 units
            // need a third unit for the fifth.
            if ((ns1 & 1) == 0) {
                const uint32_t grown = m_arena.GrowUnits(StatesRef(pc), ns1 / 2);
                if (!grown) return Restart();
                SetStatesRef(pc, grown);
            }
            const uint32_t ft = FreqTotal(pc);
            // A context with fewer states than the current one gets extra total. For example, ns
            // 10, ns1 2 and ft 12 give 1 (4 < 10) plus 2 (8 <= 10 and 12 <= 16).
            const uint32_t fewer = 2 * ns1 < ns ? 1 : 0;
            const uint32_t muchFewer = (4 * ns1 <= ns && ft <= 8 * ns1) ? 2 : 0;
            SetFreqTotal(pc, ft + fewer + muchFewer);
        } else {
            // A binary context becomes a full one: its state moves to a one-unit block with its
            // count doubled (120 from 30 up). The total becomes that count plus m_escInit, plus 1
            // when the current context has more than 3 states.
            const uint32_t block = m_arena.AllocUnits(1);
            if (!block) return Restart();
            uint8_t* first = State(block);
            std::memcpy(first, pc + kSingle, kStateSize);
            SetStatesRef(pc, block);
            first[1] = first[1] < 30 ? uint8_t(2 * first[1]) : uint8_t(120);
            SetFreqTotal(pc, first[1] + m_escInit + (ns > 3 ? 1 : 0));
        }
        // For fsCount 1, a total of 10 at this point and s0 10, cf is 32 and sf 20. 32 < 120, so c
        // is 2 and the total grows by 3.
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

    // An existing child becomes the current context and is built out first if still pending.
    // Otherwise newChild becomes the symbol's child, and the drop's decrement is undone.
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

// At full order with a child that already has states, the model steps into that child; every other
// case goes through LearnSymbol.
void TPpmModel::Update() {
    if (m_orderDrop == 0) {
        const uint32_t child = Child(State(m_hitState));
        if (child != 0 && SymbolCount(Ctx(child)) != 0) {
            m_curContext = m_topContext = child;
            return;
        }
    }
    LearnSymbol();
}

}  // namespace sorvel::ppm
