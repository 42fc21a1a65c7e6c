#include "coding/Bzip2Block.h"

#include <bzlib.h>

#include "coding/CompressionErrors.h"

namespace sorvel {

namespace {

struct TBzCompressStream {
    bz_stream s{};
    bool open = false;
    ~TBzCompressStream() { if (open) BZ2_bzCompressEnd(&s); }
};
struct TBzDecompressStream {
    bz_stream s{};
    bool open = false;
    ~TBzDecompressStream() { if (open) BZ2_bzDecompressEnd(&s); }
};

size_t TotalOut(const bz_stream& s) { return (size_t(s.total_out_hi32) << 32) | s.total_out_lo32; }

}  // namespace

void Bzip2CompressBlock(int blockSize, std::span<const uint8_t> in, std::vector<uint8_t>& out,
                        size_t startSize) {
    TBzCompressStream bz;
    if (const int rc = BZ2_bzCompressInit(&bz.s, blockSize, 0, 0); rc != BZ_OK) throw EBZCompressionError(rc);
    bz.open = true;
    out.resize(startSize);
    bz.s.next_in = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
    bz.s.avail_in = unsigned(in.size());
    bz.s.next_out = reinterpret_cast<char*>(out.data());
    bz.s.avail_out = unsigned(out.size());
    for (;;) {
        const int rc = BZ2_bzCompress(&bz.s, BZ_FINISH);
        if (rc == BZ_STREAM_END) break;
        if (rc < 0) throw EBZCompressionError(rc);
        const size_t used = TotalOut(bz.s);
        if (out.size() + kCompressGrowth > kMaxBlockBytes) throw EBZCompressionError(BZ_OUTBUFF_FULL);
        out.resize(out.size() + kCompressGrowth);
        bz.s.next_out = reinterpret_cast<char*>(out.data() + used);
        bz.s.avail_out = unsigned(out.size() - used);
    }
    const size_t produced = TotalOut(bz.s);
    bz.open = false;
    if (const int rc = BZ2_bzCompressEnd(&bz.s); rc < 0) throw EBZCompressionError(rc);
    out.resize(produced);
}

bool Bzip2DecompressBlock(std::span<const uint8_t> in, const TDecompressSizing& sizing, std::vector<uint8_t>& out) {
    out.clear();
    TBzDecompressStream bz;
    if (const int rc = BZ2_bzDecompressInit(&bz.s, 0, 0); rc != BZ_OK) throw EBZDecompressionError(rc);
    bz.open = true;
    out.resize(sizing.Start);
    bz.s.next_in = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
    bz.s.avail_in = unsigned(in.size());
    bz.s.next_out = reinterpret_cast<char*>(out.data());
    bz.s.avail_out = unsigned(out.size());
    for (;;) {
        const int rc = BZ2_bzDecompress(&bz.s);
        if (rc == BZ_STREAM_END) break;
        if (rc < 0) {
            out.clear();
            out.shrink_to_fit();
            throw EBZDecompressionError(rc);
        }
        // BZ_OK with room left: all input is consumed and the end-of-stream marker never came. Growing
        // the block would not help, so the block fails rather than loop.
        if (bz.s.avail_out != 0 || out.size() + sizing.Step > sizing.Limit) {
            out.clear();
            out.shrink_to_fit();
            return false;
        }
        const size_t used = TotalOut(bz.s);
        out.reserve(out.size() + sizing.Step);
        out.resize(out.size() + sizing.Step);
        bz.s.next_out = reinterpret_cast<char*>(out.data() + used);
        bz.s.avail_out = unsigned(out.size() - used);
    }
    out.resize(TotalOut(bz.s));
    return true;
}

}  // namespace sorvel
