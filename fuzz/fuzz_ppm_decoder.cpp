// Hostile PPM streams: the decoder must end with 0 or wrong bytes, inside its arena and output, in bounded time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "coding/ppm/PpmCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // The last byte also picks the output capacity, so that short and long outputs are both explored.
    const size_t capacity = size == 0 ? 0 : (size_t(1) << (data[size - 1] % 18)) - 1;
    std::vector<uint8_t> out(capacity);
    // One codec for the whole run: its arena is reused, as a long-lived codec would do.
    static sorvel::TPpmCodec codec;
    const int32_t n = codec.Decompress(data, int32_t(size), out.data(), int32_t(out.size()));
    if (n < 0 || size_t(n) > capacity) __builtin_trap();
    return 0;
}
