// Output-block sizing shared by the codecs: the first size of a compressed block, the growth step of a
// decompressed one and the limit that keeps damaged or hostile input from growing a block without bound.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sorvel {

constexpr size_t kMaxBlockBytes = 0x7FFFFFFF;  // sizes travel as 32-bit signed values
constexpr size_t kCompressGrowth = 256;

// InSize + InSize/10 + 12, rounded up to a multiple of 256.
constexpr size_t CompressStartSize(size_t inSize) { return (inSize + inSize / 10 + 12 + 255) & ~size_t(255); }

struct TDecompressSizing {
    size_t Start;  // the expected size, or one step when it is unknown (0)
    size_t Step;   // the compressed size rounded up to a multiple of 256
    size_t Limit;  // Start + one Step: never more output than this
};

constexpr TDecompressSizing DecompressSizing(size_t inSize, size_t expected) {
    const size_t step = (inSize + 255) & ~size_t(255);
    const size_t start = expected ? expected : step;
    const size_t limit = start + step;
    return {start, step, limit < kMaxBlockBytes ? limit : kMaxBlockBytes};
}

}  // namespace sorvel
