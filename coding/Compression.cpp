// The dispatch from (algorithm, mode) to one codec call, and the boundary where codec exceptions end.
#include "coding/Compression.h"

#include <exception>
#include <span>

#include "coding/BlockBuffer.h"
#include "coding/Bzip2Block.h"
#include "coding/LibdeflateBlock.h"
#include "coding/PpmBlock.h"
#include "coding/ZlibBlock.h"
#include "coding/ppm/PpmCodec.h"

namespace sorvel {

// Deflate blocks below this size go to zlib: libdeflate sets up its match-finder tables for every block,
// which costs more than coding a few hundred bytes (bench/deflate_bench.cpp, BM_SmallBlocks: the two meet
// near 300 bytes of text).
constexpr size_t kSmallDeflateBlock = 320;

// The most model memory a codec context keeps written from one item to the next (see ReleaseModels).
constexpr uint32_t kKeptModelBytes = 4u << 20;

struct TCodecContext::TState {
    TLibdeflateBlock Deflate;
    TSmallBlockDeflater SmallDeflate;
    TBzip2Memory Bzip2;
    std::unique_ptr<TPpmCodec> PpmCodec;  // made for the first PPM block
    TPpmCodec& Ppm() { return PpmCodec ? *PpmCodec : *(PpmCodec = std::make_unique<TPpmCodec>()); }
};

namespace {

using TState = TCodecContext::TState;
using TCompressFn = void (*)(TState& state, uint8_t mode, std::span<const uint8_t> in, std::vector<uint8_t>& out);
using TDecompressFn = bool (*)(TState& state, std::span<const uint8_t> in, int32_t expected, std::vector<uint8_t>& out);

struct TBlockCodec {
    TCompressFn Compress;
    TDecompressFn Decompress;
};

// Indexed by TDZVCompressionAlgorithm.
const TBlockCodec kCodecs[] = {
    {[](TState& state, uint8_t mode, std::span<const uint8_t> in, std::vector<uint8_t>& out) {
         // Levels 1..9 through libdeflate; zlib keeps the rest (it stores at 0 and refuses above 9).
         if (mode < 1 || mode > 9) DeflateBlock(mode, in, out, CompressStartSize(in.size()));
         else if (in.size() < kSmallDeflateBlock) state.SmallDeflate.Compress(mode, in, out, CompressStartSize(in.size()));
         else state.Deflate.Compress(mode, in, out);
     },
     [](TState& state, std::span<const uint8_t> in, int32_t expected, std::vector<uint8_t>& out) {
         return state.Deflate.Decompress(in, DecompressSizing(in.size(), size_t(expected)), out);
     }},
    {[](TState& state, uint8_t mode, std::span<const uint8_t> in, std::vector<uint8_t>& out) {
         Bzip2CompressBlock(mode, in, out, CompressStartSize(in.size()), &state.Bzip2);
     },
     [](TState& state, std::span<const uint8_t> in, int32_t expected, std::vector<uint8_t>& out) {
         return Bzip2DecompressBlock(in, DecompressSizing(in.size(), size_t(expected)), out, &state.Bzip2);
     }},
    {[](TState& state, uint8_t mode, std::span<const uint8_t> in, std::vector<uint8_t>& out) {
         PpmCompressBlock(state.Ppm(), mode, in, out);
     },
     [](TState& state, std::span<const uint8_t> in, int32_t expected, std::vector<uint8_t>& out) {
         return PpmDecompressBlock(state.Ppm(), in, expected, out) > 0;
     }},
};

const TBlockCodec* CodecFor(uint8_t algorithm) {
    return algorithm < std::size(kCodecs) ? &kCodecs[algorithm] : nullptr;
}

void Release(std::vector<uint8_t>& buf) {
    buf.clear();
    buf.shrink_to_fit();
}

}  // namespace

TCodecContext::TCodecContext() = default;  // the codec state comes with the first block
TCodecContext::~TCodecContext() = default;

void TCodecContext::ReleaseModels() {
    if (m_state && m_state->PpmCodec) m_state->PpmCodec->Trim(kKeptModelBytes);
}

bool TCodecContext::Compress(uint8_t Algorithm, uint8_t Mode, const void* InBuf, int32_t InSize,
                             std::vector<uint8_t>& OutBuf) {
    if (InSize == 0) return false;
    OutBuf.clear();  // the capacity stays for the next block
    const TBlockCodec* codec = CodecFor(Algorithm);
    if (!codec || InSize < 0 || !InBuf) return false;
    try {
        if (!m_state) m_state = std::make_unique<TState>();
        codec->Compress(*m_state, Mode, {static_cast<const uint8_t*>(InBuf), size_t(InSize)}, OutBuf);
    } catch (const std::exception&) {
        // A codec error or exhausted memory: the engine reports the failed block.
        Release(OutBuf);
    }
    return !OutBuf.empty();
}

bool TCodecContext::Decompress(uint8_t Algorithm, const void* InBuf, int32_t InSize, std::vector<uint8_t>& OutBuf,
                               int32_t& OutSize) {
    const int32_t expected = OutSize;
    OutBuf.clear();
    OutSize = 0;
    const TBlockCodec* codec = CodecFor(Algorithm);
    if (!codec || InSize <= 0 || !InBuf || expected < 0) return false;
    try {
        if (!m_state) m_state = std::make_unique<TState>();
        if (!codec->Decompress(*m_state, {static_cast<const uint8_t*>(InBuf), size_t(InSize)}, expected, OutBuf))
            OutBuf.clear();
    } catch (const std::exception&) {
        Release(OutBuf);
    }
    OutSize = int32_t(OutBuf.size());
    return OutSize > 0;
}

bool CompressBuffer(uint8_t Algorithm, uint8_t Mode, const void* InBuf, int32_t InSize,
                    std::vector<uint8_t>& OutBuf) {
    if (InSize == 0) return false;
    Release(OutBuf);
    try {
        TCodecContext context;
        if (context.Compress(Algorithm, Mode, InBuf, InSize, OutBuf)) return true;
        Release(OutBuf);
        return false;
    } catch (const std::exception&) {
        return false;  // no memory for the context itself
    }
}

bool DecompressBuffer(uint8_t Algorithm, const void* InBuf, int32_t InSize, std::vector<uint8_t>& OutBuf,
                      int32_t& OutSize) {
    Release(OutBuf);
    try {
        TCodecContext context;
        if (context.Decompress(Algorithm, InBuf, InSize, OutBuf, OutSize)) return true;
        Release(OutBuf);
        return false;
    } catch (const std::exception&) {
        OutSize = 0;
        return false;
    }
}

}  // namespace sorvel
