// The PPM codec is not part of the library yet; until it is wired in here, every PPM block fails.
// The rule to wire: compress into a zero-filled block of InSize + InSize/20 + 50 bytes with
// PpmMemoryByMode[mode] and PpmMaxOrderByMode[mode]; decompress into a zero-filled block of the
// expected size.
#include "coding/PpmBlock.h"

namespace sorvel {

int32_t PpmCompressBlock(uint8_t, std::span<const uint8_t>, std::vector<uint8_t>& out) {
    out.clear();
    return 0;
}

int32_t PpmDecompressBlock(std::span<const uint8_t>, int32_t, std::vector<uint8_t>& out) {
    out.clear();
    return 0;
}

}  // namespace sorvel
