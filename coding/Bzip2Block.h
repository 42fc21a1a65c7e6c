// One block as one complete bzip2 stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "coding/BlockBuffer.h"

namespace sorvel {

// The memory libbz2 asks for, kept from one stream to the next on one thread. A stream at mode 9 takes
// about 7.6 MB (3.6 MB to decode); from the allocator it would be mapped afresh, faulted in page by page
// and given back for every block, which for the many one-block items of a tree costs more system time
// than the coding of a small file itself. libbz2 never relies on what the memory held before.
class TBzip2Memory {
public:
    TBzip2Memory() = default;
    ~TBzip2Memory();
    TBzip2Memory(const TBzip2Memory&) = delete;
    TBzip2Memory& operator=(const TBzip2Memory&) = delete;

    // nullptr when no memory is to be had (libbz2 then reports BZ_MEM_ERROR).
    void* Allocate(size_t size) noexcept;
    void Free(void* piece) noexcept;
    // Bytes kept for the next stream.
    size_t KeptBytes() const noexcept;

private:
    struct TPiece {
        void* Address;
        size_t Size;
    };
    static constexpr size_t kMaxKept = 8;  // a compression stream takes four pieces, a decoding one two
    std::vector<TPiece> m_kept;            // free for the next stream
    std::vector<TPiece> m_lent;            // held by a stream
};

// Compresses with blockSize100k = blockSize (1..9; other values are refused by libbz2) and the default
// work factor into out, which starts at startSize bytes and grows by 256 bytes while needed.
// Throws EBZCompressionError on a negative libbz2 code, std::bad_alloc when memory runs out.
// memory: the thread's kept memory for libbz2 (nullptr: the allocator's, given back after the block).
void Bzip2CompressBlock(int blockSize, std::span<const uint8_t> in, std::vector<uint8_t>& out,
                        size_t startSize, TBzip2Memory* memory = nullptr);

// Decompresses one stream into out. False (out empty) when the stream ends before its end-of-stream
// marker or would give more than sizing.Limit bytes. Throws EBZDecompressionError on a negative libbz2
// code (damaged data), std::bad_alloc when memory runs out.
bool Bzip2DecompressBlock(std::span<const uint8_t> in, const TDecompressSizing& sizing, std::vector<uint8_t>& out,
                          TBzip2Memory* memory = nullptr);

}  // namespace sorvel
