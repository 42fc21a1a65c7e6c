// One block through the PPM codec, with its output-block rule.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace sorvel {

// Both return the number of bytes produced into out (resized to it), or 0 on failure.
int32_t PpmCompressBlock(uint8_t mode, std::span<const uint8_t> in, std::vector<uint8_t>& out);
int32_t PpmDecompressBlock(std::span<const uint8_t> in, int32_t expectedSize, std::vector<uint8_t>& out);

}  // namespace sorvel
