/*
 * Codes one block as one complete bzip2 stream through libbz2, optionally drawing the library's
 * allocations from a TBzip2Memory that keeps freed pieces for the next stream on the same thread.
 * The two stream guards end an initialised stream on every exit, exceptions included, and each
 * coding function marks its guard open only after init succeeds. Compression grows the output by
 * kCompressGrowth until libbz2 reports the stream end; decompression grows by the sizing step and
 * gives up at the sizing limit.
 */
#include "coding/Bzip2Block.h"

#include <bzlib.h>

#include <algorithm>
#include <cstdlib>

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

// libbz2 counts output in two 32-bit halves; joined they give the bytes written since init, which
// is also where the next output must go.
size_t TotalOut(const bz_stream& s) { return (size_t(s.total_out_hi32) << 32) | s.total_out_lo32; }

// Points the stream's allocation at memory; left alone (libbz2's own malloc and free) without one.
void UseMemory(bz_stream& s, TBzip2Memory* memory) {
    if (!memory) return;
    s.opaque = memory;
    s.bzalloc = [](void* opaque, int items, int size) -> void* {
        // Negative counts are refused, and the product is taken in size_t so it cannot overflow
        // int.
        if (items < 0 || size < 0) return nullptr;
        return static_cast<TBzip2Memory*>(opaque)->Allocate(size_t(items) * size_t(size));
    };
    s.bzfree = [](void* opaque, void* piece) { static_cast<TBzip2Memory*>(opaque)->Free(piece); };
}

}  // namespace

TBzip2Memory::~TBzip2Memory() {
    for (const TPiece& p : m_kept) std::free(p.Address);
    for (const TPiece& p : m_lent) std::free(p.Address);
}

void* TBzip2Memory::Allocate(size_t size) noexcept {
    try {
        // Reserving first means the push_back below cannot throw once a kept piece has been taken
        // or new memory obtained, so no piece is lost.
        m_lent.reserve(m_lent.size() + 1);
        // The smallest kept piece that fits, unless it is more than twice the size: a stream of another
        // mode or direction asks for other sizes, and a small request should not hold a large piece.
        auto best = m_kept.end();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if (it->Size >= size && it->Size / 2 <= size && (best == m_kept.end() || it->Size < best->Size)) best = it;
        TPiece piece{nullptr, size};
        if (best != m_kept.end()) {
            piece = *best;
            m_kept.erase(best);
        } else if (!(piece.Address = std::malloc(std::max<size_t>(size, 1)))) {
            return nullptr;
        }
        m_lent.push_back(piece);
        return piece.Address;
    } catch (...) {
        return nullptr;  // no room to note the piece
    }
}

size_t TBzip2Memory::KeptBytes() const noexcept {
    size_t n = 0;
    for (const TPiece& p : m_kept) n += p.Size;
    return n;
}

void TBzip2Memory::Free(void* piece) noexcept {
    const auto it = std::find_if(m_lent.begin(), m_lent.end(), [&](const TPiece& p) { return p.Address == piece; });
    // A pointer this object did not lend, null included, is ignored.
    if (it == m_lent.end()) return;
    const TPiece p = *it;
    m_lent.erase(it);
    try {
        if (m_kept.size() == kMaxKept) {
            std::free(m_kept.front().Address);  // the oldest goes: its size was asked for longest ago
            m_kept.erase(m_kept.begin());
        }
        m_kept.push_back(p);
    } catch (...) {
        std::free(p.Address);
    }
}

void Bzip2CompressBlock(int blockSize, std::span<const uint8_t> in, std::vector<uint8_t>& out,
                        size_t startSize, TBzip2Memory* memory) {
    TBzCompressStream bz;
    UseMemory(bz.s, memory);
    // Work factor 0 selects libbz2's default and verbosity 0 keeps it silent.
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
        // The growth is refused before it would pass the 32-bit signed size limit.
        if (out.size() + kCompressGrowth > kMaxBlockBytes) throw EBZCompressionError(BZ_OUTBUFF_FULL);
        out.resize(out.size() + kCompressGrowth);
        // The resize may move the buffer, so the output pointer is rebuilt from the bytes already
        // written.
        bz.s.next_out = reinterpret_cast<char*>(out.data() + used);
        bz.s.avail_out = unsigned(out.size() - used);
    }
    const size_t produced = TotalOut(bz.s);
    // The guard is cleared first so a failing end call is not repeated by the destructor.
    bz.open = false;
    if (const int rc = BZ2_bzCompressEnd(&bz.s); rc < 0) throw EBZCompressionError(rc);
    out.resize(produced);
}

bool Bzip2DecompressBlock(std::span<const uint8_t> in, const TDecompressSizing& sizing, std::vector<uint8_t>& out,
                          TBzip2Memory* memory) {
    out.clear();
    TBzDecompressStream bz;
    UseMemory(bz.s, memory);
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
        // Reached only with the buffer full and one more step under Limit. Example: 1000 input
        // bytes with no expected size give Start 1024, Step 1024, Limit 2048; one growth to 2048
        // is allowed, and a second full buffer returns false.
        const size_t used = TotalOut(bz.s);
        out.reserve(out.size() + sizing.Step);
        out.resize(out.size() + sizing.Step);
        bz.s.next_out = reinterpret_cast<char*>(out.data() + used);
        bz.s.avail_out = unsigned(out.size() - used);
    }
    // The buffer is cut back to exactly the bytes produced.
    out.resize(TotalOut(bz.s));
    return true;
}

}  // namespace sorvel
