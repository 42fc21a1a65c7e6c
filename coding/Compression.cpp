// The dispatch from (algorithm, mode) to one codec call, and the boundary where codec exceptions end.
#include "coding/Compression.h"

#include <exception>
#include <span>

#include "coding/BlockBuffer.h"
#include "coding/Bzip2Block.h"
#include "coding/PpmBlock.h"
#include "coding/ZlibBlock.h"

namespace sorvel {

namespace {

using TCompressFn = void (*)(uint8_t mode, std::span<const uint8_t> in, std::vector<uint8_t>& out);
using TDecompressFn = bool (*)(std::span<const uint8_t> in, int32_t expected, std::vector<uint8_t>& out);

struct TBlockCodec {
    TCompressFn Compress;
    TDecompressFn Decompress;
};

// Indexed by TDZVCompressionAlgorithm.
const TBlockCodec kCodecs[] = {
    {[](uint8_t mode, std::span<const uint8_t> in, std::vector<uint8_t>& out) {
         DeflateBlock(mode, in, out, CompressStartSize(in.size()));
     },
     [](std::span<const uint8_t> in, int32_t expected, std::vector<uint8_t>& out) {
         return InflateBlock(in, DecompressSizing(in.size(), size_t(expected)), out);
     }},
    {[](uint8_t mode, std::span<const uint8_t> in, std::vector<uint8_t>& out) {
         Bzip2CompressBlock(mode, in, out, CompressStartSize(in.size()));
     },
     [](std::span<const uint8_t> in, int32_t expected, std::vector<uint8_t>& out) {
         return Bzip2DecompressBlock(in, DecompressSizing(in.size(), size_t(expected)), out);
     }},
    {[](uint8_t mode, std::span<const uint8_t> in, std::vector<uint8_t>& out) {
         PpmCompressBlock(mode, in, out);
     },
     [](std::span<const uint8_t> in, int32_t expected, std::vector<uint8_t>& out) {
         return PpmDecompressBlock(in, expected, out) > 0;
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

bool CompressBuffer(uint8_t Algorithm, uint8_t Mode, const void* InBuf, int32_t InSize,
                    std::vector<uint8_t>& OutBuf) {
    if (InSize == 0) return false;
    Release(OutBuf);
    const TBlockCodec* codec = CodecFor(Algorithm);
    if (!codec || InSize < 0 || !InBuf) return false;
    try {
        codec->Compress(Mode, {static_cast<const uint8_t*>(InBuf), size_t(InSize)}, OutBuf);
    } catch (const std::exception&) {
        // A codec error or exhausted memory: the engine reports the failed block.
        Release(OutBuf);
    }
    return !OutBuf.empty();
}

bool DecompressBuffer(uint8_t Algorithm, const void* InBuf, int32_t InSize, std::vector<uint8_t>& OutBuf,
                      int32_t& OutSize) {
    const int32_t expected = OutSize;
    Release(OutBuf);
    OutSize = 0;
    const TBlockCodec* codec = CodecFor(Algorithm);
    if (!codec || InSize <= 0 || !InBuf || expected < 0) return false;
    try {
        if (!codec->Decompress({static_cast<const uint8_t*>(InBuf), size_t(InSize)}, expected, OutBuf))
            Release(OutBuf);
    } catch (const std::exception&) {
        Release(OutBuf);
    }
    OutSize = int32_t(OutBuf.size());
    return OutSize > 0;
}

}  // namespace sorvel
