// PPM blocks: compressed into InSize + InSize/20 + 50 bytes with the mode's order and memory; decompressed
// into at most the expected size.
#include "coding/PpmBlock.h"

#include "coding/Compression.h"
#include "coding/ppm/PpmCodec.h"

namespace sorvel {

int32_t PpmCompressBlock(TPpmCodec& codec, uint8_t mode, std::span<const uint8_t> in, std::vector<uint8_t>& out) {
    out.clear();
    if (mode < 1 || mode > 9 || in.size() > 0x7FFFFFFF) return 0;  // the table has PPM parameters for 1..9 only
    const size_t capacity = in.size() + in.size() / 20 + 50;
    if (capacity > 0x7FFFFFFF) return 0;
    out.assign(capacity, 0);
    const int32_t n = codec.Compress(in.data(), int32_t(in.size()), out.data(), int32_t(capacity),
                                     PpmMemoryByMode[mode], PpmMaxOrderByMode[mode]);
    out.resize(size_t(n));
    return n;
}

int32_t PpmDecompressBlock(TPpmCodec& codec, std::span<const uint8_t> in, int32_t expectedSize,
                           std::vector<uint8_t>& out) {
    out.clear();
    if (in.size() > 0x7FFFFFFF || expectedSize <= 0) return 0;
    return codec.Decompress(in.data(), int32_t(in.size()), out, expectedSize);
}

}  // namespace sorvel
