// One block as one complete bzip2 stream.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "coding/BlockBuffer.h"

namespace sorvel {

// Compresses with blockSize100k = blockSize (1..9; other values are refused by libbz2) and the default
// work factor into out, which starts at startSize bytes and grows by 256 bytes while needed.
// Throws EBZCompressionError on a negative libbz2 code, std::bad_alloc when memory runs out.
void Bzip2CompressBlock(int blockSize, std::span<const uint8_t> in, std::vector<uint8_t>& out,
                        size_t startSize);

// Decompresses one stream into out. False (out empty) when the stream ends before its end-of-stream
// marker or would give more than sizing.Limit bytes. Throws EBZDecompressionError on a negative libbz2
// code (damaged data), std::bad_alloc when memory runs out.
bool Bzip2DecompressBlock(std::span<const uint8_t> in, const TDecompressSizing& sizing, std::vector<uint8_t>& out);

}  // namespace sorvel
