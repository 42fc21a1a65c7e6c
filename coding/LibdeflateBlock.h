// One block as one complete zlib stream through libdeflate: whole-buffer coding, which is exactly what a
// block is. Same stream format as ZlibBlock, about twice as fast, and no larger at any level 1..9.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "coding/BlockBuffer.h"

struct libdeflate_compressor;
struct libdeflate_decompressor;

namespace sorvel {

// Keeps its compressor and decompressor across blocks; one object per thread.
class TLibdeflateBlock {
public:
    TLibdeflateBlock();
    ~TLibdeflateBlock();
    TLibdeflateBlock(const TLibdeflateBlock&) = delete;
    TLibdeflateBlock& operator=(const TLibdeflateBlock&) = delete;

    // Compresses at level 1..9 into out (resized to the stream). Throws ECompressionError for another
    // level or when the stream does not fit its bound, std::bad_alloc when memory runs out.
    void Compress(int level, std::span<const uint8_t> in, std::vector<uint8_t>& out);
    // Decodes one stream into out. False (out empty) on damaged data, a preset dictionary, a stream cut
    // short or output beyond sizing.Limit. Throws only std::bad_alloc.
    bool Decompress(std::span<const uint8_t> in, const TDecompressSizing& sizing, std::vector<uint8_t>& out);

private:
    struct TCompressorFree { void operator()(libdeflate_compressor* c) const; };
    struct TDecompressorFree { void operator()(libdeflate_decompressor* d) const; };
    std::unique_ptr<libdeflate_compressor, TCompressorFree> m_compressor;
    int m_level = 0;
    std::unique_ptr<libdeflate_decompressor, TDecompressorFree> m_decompressor;
};

}  // namespace sorvel
