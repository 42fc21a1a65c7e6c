#include "coding/ZlibBlock.h"

#include <zlib.h>

#include "coding/CompressionErrors.h"

namespace sorvel {

namespace {

// Ends the stream on every path; the success path ends it itself to check the code.
struct TDeflateStream {
    z_stream s{};
    bool open = false;
    ~TDeflateStream() { if (open) deflateEnd(&s); }
};
struct TInflateStream {
    z_stream s{};
    bool open = false;
    ~TInflateStream() { if (open) inflateEnd(&s); }
};

}  // namespace

namespace {

// Runs an initialised (or reset) stream over the whole input into out, which starts at startSize bytes and
// grows by 256 bytes while deflate asks for room; returns the bytes produced.
size_t RunDeflate(z_stream& s, std::span<const uint8_t> in, std::vector<uint8_t>& out, size_t startSize) {
    out.resize(startSize);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = uInt(in.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    for (;;) {
        const int rc = deflate(&s, Z_FINISH);
        if (rc == Z_STREAM_END) break;
        if (rc < 0) throw ECompressionError();
        const size_t used = s.total_out;
        if (out.size() + kCompressGrowth > kMaxBlockBytes) throw ECompressionError();
        out.resize(out.size() + kCompressGrowth);
        s.next_out = out.data() + used;
        s.avail_out = uInt(out.size() - used);
    }
    return s.total_out;
}

}  // namespace

void DeflateBlock(int level, std::span<const uint8_t> in, std::vector<uint8_t>& out, size_t startSize) {
    TDeflateStream z;
    if (deflateInit2(&z.s, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw ECompressionError();
    z.open = true;
    const size_t produced = RunDeflate(z.s, in, out, startSize);
    z.open = false;
    if (deflateEnd(&z.s) < 0) throw ECompressionError();
    out.resize(produced);
}

struct TSmallBlockDeflater::TStream {
    z_stream s{};
    int level = -1;
    ~TStream() {
        if (level >= 0) deflateEnd(&s);
    }
};

TSmallBlockDeflater::TSmallBlockDeflater() = default;
TSmallBlockDeflater::~TSmallBlockDeflater() = default;

void TSmallBlockDeflater::Compress(int level, std::span<const uint8_t> in, std::vector<uint8_t>& out, size_t startSize) {
    if (!m_stream || m_stream->level != level) {
        m_stream = std::make_unique<TStream>();
        constexpr int kSmallMemLevel = 3;  // 2 KiB of hash heads to clear per block, room for 512 symbols
        if (deflateInit2(&m_stream->s, level, Z_DEFLATED, 15, kSmallMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
            m_stream.reset();
            throw ECompressionError();
        }
        m_stream->level = level;
    } else if (deflateReset(&m_stream->s) != Z_OK) {
        m_stream.reset();
        throw ECompressionError();
    }
    try {
        out.resize(RunDeflate(m_stream->s, in, out, startSize));
    } catch (...) {
        m_stream.reset();  // a stream left in the middle of a block is not used again
        throw;
    }
}

bool InflateBlock(std::span<const uint8_t> in, const TDecompressSizing& sizing, std::vector<uint8_t>& out) {
    out.clear();
    TInflateStream z;
    if (inflateInit2(&z.s, 15) != Z_OK) return false;
    z.open = true;
    out.resize(sizing.Start);
    z.s.next_in = const_cast<Bytef*>(in.data());
    z.s.avail_in = uInt(in.size());
    z.s.next_out = out.data();
    z.s.avail_out = uInt(out.size());
    for (;;) {
        const int rc = inflate(&z.s, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) break;
        // Z_OK with room left means the input ran out before the stream's end; Z_NEED_DICT is a
        // dictionary this system never writes; negative codes are damage.
        if (rc != Z_OK || z.s.avail_out != 0 || out.size() + sizing.Step > sizing.Limit) {
            out.clear();
            out.shrink_to_fit();
            return false;
        }
        const size_t used = z.s.total_out;
        out.reserve(out.size() + sizing.Step);  // exactly one step, not the vector's doubling
        out.resize(out.size() + sizing.Step);
        z.s.next_out = out.data() + used;
        z.s.avail_out = uInt(out.size() - used);
    }
    out.resize(z.s.total_out);
    return true;
}

}  // namespace sorvel
