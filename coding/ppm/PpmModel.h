// The PPM model (variant G stream): contexts and states in the arena, the binary and escape statistics, and
// the coding of one symbol in a context on either side of the range coder.
#pragma once
#include <cstdint>

#include "coding/ppm/PpmArena.h"
#include "coding/ppm/PpmRangeCoder.h"

namespace sorvel::ppm {

constexpr int kMinOrder = 2;
constexpr int kMaxOrder = 16;
constexpr int kEndSymbol = 256;  // the end-of-block pass codes a value that equals no byte

class TPpmModel {
public:
    // Provides a zero-filled arena (false when that fails) and starts the model.
    bool Begin(int order, uint32_t memoryBytes);
    // Restarts since Begin (the arena ran out); for tests and diagnostics.
    uint32_t Restarts() const { return m_restarts; }
    // Between calls: gives the arena's written pages back to the system unless they are at most KeepBytes.
    void Trim(uint32_t KeepBytes) { m_arena.Trim(KeepBytes); }

    // One coding step in CurContext: binary or full context, per the context's symbol count.
    void EncodeFirst(TPpmRangeEncoder& rc, int c);
    void DecodeFirst(TPpmRangeDecoder& rc);
    // After an escape: moves to the parents that still have unmasked symbols. False at the end of the chain.
    bool EscapeToParent();
    void EncodeMasked(TPpmRangeEncoder& rc, int c);
    void DecodeMasked(TPpmRangeDecoder& rc);

    bool Escaped() const { return m_hitState == 0; }
    uint8_t HitSymbol() { return m_arena.At(m_hitState, 1)[0]; }
    // The model update once a symbol is coded (step 3 of the main loop).
    void Update();

private:
    struct TEscapeStat {
        uint16_t Sum = 0;
        uint8_t Shift = 0;
        uint8_t Countdown = 0;
    };

    uint8_t* Ctx(uint32_t ref) { return m_arena.At(ref, kUnitSize); }
    uint8_t* State(uint32_t ref) { return m_arena.At(ref, 6); }
    uint8_t* States(uint32_t ref, uint32_t n) { return m_arena.At(ref, 6 * n); }

    void StartModel();
    void Restart();
    uint16_t& BinaryProb(uint8_t* ctx);
    void BinaryHit(uint8_t* ctx, uint16_t& prob);
    void BinaryMiss(uint8_t* ctx, uint16_t& prob);
    void ContextHit(uint8_t* ctx, uint32_t statesRef, uint32_t i);
    void ContextEscape(uint8_t* states, uint32_t n);
    TEscapeStat& EscapeStat(uint8_t* ctx, uint32_t n, uint32_t d, uint32_t& escape);
    void MaskedHit(uint8_t* ctx, TEscapeStat& stat, uint32_t stateRef);
    void HalveCounts(uint32_t ctxRef);
    void LearnSymbol();
    bool BuildContexts(int skip, uint32_t start);
    uint32_t FindState(uint32_t ctxRef, uint8_t sym);

    TPpmArena m_arena;
    int m_order = 0;
    uint32_t m_restarts = 0;
    uint32_t m_curContext = 0;
    uint32_t m_topContext = 0;
    uint32_t m_hitState = 0;
    uint32_t m_pendingTail = 0;
    uint32_t m_maskedCount = 0;
    int m_escapeSteps = 0;  // parents visited for the current symbol
    uint8_t m_escInit = 0;
    int32_t m_orderDrop = 0;
    uint32_t m_lastHit = 0;
    // The symbols masked while the current symbol escapes: 0x00 masked, 0xFF not, so that a count is kept
    // or dropped by one AND. The stored format's stamps (a byte per symbol compared with a counter that
    // moves on after every symbol coded past an escape) mask exactly the symbols of the current escapes;
    // here the first escape of a symbol clears the table instead.
    uint8_t m_unmasked[256] = {};
    uint16_t m_binaryProb[128][16] = {};
    TEscapeStat m_escapeStat[43][8] = {};
    TEscapeStat m_escapeStatNone;
};

}  // namespace sorvel::ppm
