// One block through the PPM codec, with its output-block rule.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace sorvel {

class TPpmCodec;

// Both return the number of bytes produced into out (resized to it), or 0 on failure. codec keeps its
// model's memory for the next block coded on the same thread.
int32_t PpmCompressBlock(TPpmCodec& codec, uint8_t mode, std::span<const uint8_t> in, std::vector<uint8_t>& out);
int32_t PpmDecompressBlock(TPpmCodec& codec, std::span<const uint8_t> in, int32_t expectedSize,
                           std::vector<uint8_t>& out);

}  // namespace sorvel
