// Byte layout of the PPM model's records inside the arena (internal to the codec).
#pragma once
#include <cstdint>
#include <cstring>

#include "coding/ppm/PpmRangeCoder.h"

namespace sorvel::ppm {

// Context (one unit): 0 SymbolCount u16 | 2 FreqTotal u16 | 4 States ref | 8 Parent ref;
//   binary: the single state at 2..7; pending: 2 PendingSym, 4 PendingNext ref.
// State (6 bytes): 0 Sym | 1 Count | 2 Child ref.
constexpr uint32_t kSingle = 2;
constexpr uint32_t kStateSize = 6;
constexpr uint32_t kCountLimit = 124;
constexpr uint32_t kBinaryScale = 1u << kBinaryShift;

inline uint32_t SymbolCount(const uint8_t* ctx) { return Load16(ctx); }
inline void SetSymbolCount(uint8_t* ctx, uint32_t n) { Store16(ctx, n); }
inline uint32_t FreqTotal(const uint8_t* ctx) { return Load16(ctx + 2); }
inline void SetFreqTotal(uint8_t* ctx, uint32_t v) { Store16(ctx + 2, v); }
inline uint32_t StatesRef(const uint8_t* ctx) { return Load32(ctx + 4); }
inline void SetStatesRef(uint8_t* ctx, uint32_t r) { Store32(ctx + 4, r); }
inline uint32_t Parent(const uint8_t* ctx) { return Load32(ctx + 8); }
inline void SetParent(uint8_t* ctx, uint32_t r) { Store32(ctx + 8, r); }

inline uint8_t* StateAt(uint8_t* states, uint32_t i) { return states + kStateSize * i; }
inline uint32_t Child(const uint8_t* s) { return Load32(s + 2); }
inline void SetChild(uint8_t* s, uint32_t r) { Store32(s + 2, r); }
inline void SwapStates(uint8_t* a, uint8_t* b) {
    uint8_t t[kStateSize];
    std::memcpy(t, a, kStateSize);
    std::memcpy(a, b, kStateSize);
    std::memcpy(b, t, kStateSize);
}

}  // namespace sorvel::ppm
