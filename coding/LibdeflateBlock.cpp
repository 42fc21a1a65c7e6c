/*
 * Codes a block as one whole zlib stream with libdeflate, keeping a compressor for the last level
 * used and a decompressor made on first use, so repeated blocks avoid reallocation.
 */
#include "coding/LibdeflateBlock.h"

#include <new>

#include <libdeflate.h>

#include "coding/CompressionErrors.h"

namespace sorvel {

void TLibdeflateBlock::TCompressorFree::operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
void TLibdeflateBlock::TDecompressorFree::operator()(libdeflate_decompressor* d) const {
    libdeflate_free_decompressor(d);
}

TLibdeflateBlock::TLibdeflateBlock() = default;
TLibdeflateBlock::~TLibdeflateBlock() = default;

void TLibdeflateBlock::Compress(int level, std::span<const uint8_t> in, std::vector<uint8_t>& out) {
    if (level < 1 || level > 9) throw ECompressionError();
    // A new level drops the old compressor; for example blocks at levels 6, 6, 9 allocate twice.
    if (!m_compressor || m_level != level) {
        m_compressor.reset(libdeflate_alloc_compressor(level));
        if (!m_compressor) throw std::bad_alloc();
        m_level = level;
    }
    const size_t bound = libdeflate_zlib_compress_bound(m_compressor.get(), in.size());
    // Refuses before allocating when even the worst case for in would exceed kMaxBlockBytes.
    if (bound > kMaxBlockBytes) throw ECompressionError();
    out.resize(bound);
    const size_t produced = libdeflate_zlib_compress(m_compressor.get(), in.data(), in.size(), out.data(), out.size());
    // Zero means the stream did not fit out; with out sized to the bound this is treated as
    // failure.
    if (produced == 0) throw ECompressionError();
    out.resize(produced);
}

bool TLibdeflateBlock::Decompress(std::span<const uint8_t> in, const TDecompressSizing& sizing,
                                  std::vector<uint8_t>& out) {
    if (!m_decompressor) {
        m_decompressor.reset(libdeflate_alloc_decompressor());
        if (!m_decompressor) throw std::bad_alloc();
    }
    // The whole limit at once: output that would pass it fails as "insufficient space", which is the
    // same refusal as the growing buffer of the streaming path.
    out.resize(sizing.Limit);
    size_t produced = 0;
    const libdeflate_result rc =
        libdeflate_zlib_decompress(m_decompressor.get(), in.data(), in.size(), out.data(), out.size(), &produced);
    // Any result but success, a short input or excess output included, leaves out empty.
    if (rc != LIBDEFLATE_SUCCESS) {
        out.clear();
        return false;
    }
    out.resize(produced);
    return true;
}

}  // namespace sorvel
