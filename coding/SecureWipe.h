// Overwriting of key material in a way the optimiser cannot drop as a dead store.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sorvel {

inline void SecureFill(void* Data, uint8_t Value, size_t Size) {
    if (Size == 0) return;
#if defined(_MSC_VER) && !defined(__clang__)
    volatile uint8_t* p = static_cast<volatile uint8_t*>(Data);
    for (size_t i = 0; i < Size; ++i) p[i] = Value;
#else
    std::memset(Data, Value, Size);
    // The barrier makes the memory observable, so the fill survives even right before a free.
    __asm__ __volatile__("" : : "r"(Data) : "memory");
#endif
}

inline void SecureZero(void* Data, size_t Size) { SecureFill(Data, 0, Size); }

}  // namespace sorvel
