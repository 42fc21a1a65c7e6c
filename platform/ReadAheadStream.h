// Reads of another stream served from a piece of it read at once: for many small records that lie close
// together (the local headers and small items of an extraction run), one read instead of a read and a seek
// for each. Large reads go to the stream directly. The other stream's own position is never relied on (each
// read of it goes to its offset first), so others may read it meanwhile; its bytes must not change while the
// piece is held (Forget).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Stream.h"

namespace sorvel {

class TReadAheadStream final : public TStream {
public:
    static constexpr size_t kPiece = 256u << 10;

    // Reads inner from now on (the piece is dropped when inner is another stream than before); the position
    // stays where it was.
    void Attach(TStream& inner);
    // Drops the piece read so far, and the stream.
    void Forget();

    size_t Read(void* buffer, size_t n) override;
    // Read-only: nothing is written.
    size_t Write(const void*, size_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t) override;

private:
    TStream* m_inner = nullptr;
    int64_t m_position = 0;
    int64_t m_start = 0;  // the offset of the piece in inner
    size_t m_size = 0;    // bytes of the piece
    std::unique_ptr<uint8_t[]> m_bytes;
};

}  // namespace sorvel
