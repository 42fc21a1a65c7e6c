// Any input must come back unchanged through the PPM codec; the first byte picks the mode.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "coding/ppm/PpmCodec.h"

namespace {
// Indexed by mode, which runs from 1 to 9, so entry 0 of each table is never read.
constexpr int kOrder[10] = {0, 2, 3, 4, 5, 7, 8, 10, 13, 16};
constexpr int kMemoryMB[10] = {0, 2, 3, 7, 16, 22, 25, 40, 100, 100};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 18)) return 0;
    // For example, data[0] = 17 gives 17 % 9 = 8 and mode 9, which means order 16 with 100 MB.
    const int mode = 1 + data[0] % 9;
    const uint8_t* in = data + 1;
    const int32_t inSize = int32_t(size - 1);
    // A 1000-byte input gets 1100 bytes of room. Any failure to compress into that room traps
    // below.
    std::vector<uint8_t> packed(size_t(inSize) + size_t(inSize) / 20 + 50);
    static sorvel::TPpmCodec codec;
    const int32_t k = codec.Compress(in, inSize, packed.data(), int32_t(packed.size()), kMemoryMB[mode], kOrder[mode]);
    if (k <= 0) __builtin_trap();
    std::vector<uint8_t> back(size_t(inSize) + 1);
    // Decompress is limited to inSize, and the result must be exactly that length.
    const int32_t n = codec.Decompress(packed.data(), k, back.data(), inSize);
    if (n != inSize) __builtin_trap();
    for (int32_t i = 0; i < n; ++i)
        if (back[size_t(i)] != in[i]) __builtin_trap();
    return 0;
}
