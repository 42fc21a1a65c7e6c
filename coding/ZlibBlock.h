// One block as one complete zlib stream (deflate, 32 KiB window, zlib header and Adler-32 trailer).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "coding/BlockBuffer.h"

namespace sorvel {

// Compresses at the given level into out, which starts at startSize bytes and grows by 256 bytes while
// deflate asks for room. Throws ECompressionError on a negative zlib code, std::bad_alloc when memory
// runs out.
void DeflateBlock(int level, std::span<const uint8_t> in, std::vector<uint8_t>& out,
                  size_t startSize);

// Deflate for blocks of a few hundred bytes, where setting up and clearing a stream costs more than the
// coding: one stream kept from block to block (reset for each) with a small match table (memory level 3
// instead of 8; the window stays 32 KiB). For such blocks the bytes are those of DeflateBlock; longer
// input still gives a valid zlib stream. One object per thread.
class TSmallBlockDeflater {
public:
    TSmallBlockDeflater();
    ~TSmallBlockDeflater();
    TSmallBlockDeflater(const TSmallBlockDeflater&) = delete;
    TSmallBlockDeflater& operator=(const TSmallBlockDeflater&) = delete;
    // As DeflateBlock; throws ECompressionError or std::bad_alloc.
    void Compress(int level, std::span<const uint8_t> in, std::vector<uint8_t>& out, size_t startSize);

private:
    struct TStream;
    std::unique_ptr<TStream> m_stream;
};

// Inflates one stream into out. False (out empty) on damaged data, a preset dictionary, a stream cut
// short or output beyond sizing.Limit. Throws only std::bad_alloc.
bool InflateBlock(std::span<const uint8_t> in, const TDecompressSizing& sizing, std::vector<uint8_t>& out);

}  // namespace sorvel
