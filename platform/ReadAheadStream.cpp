/*
 * Serves reads of another stream from one piece of it held in memory. Attach points the stream at
 * its source, and Forget drops both the source and the piece. Read copies from the piece while the
 * position lies inside it. Otherwise it moves the source to the position and then either reads a
 * large remainder straight into the caller's buffer or refills the piece. Seek only moves this
 * stream's own position, and Size asks the source.
 */
#include "platform/ReadAheadStream.h"

#include <algorithm>
#include <cstring>

namespace sorvel {

void TReadAheadStream::Attach(TStream& inner) {
    // Reattaching the same source keeps the piece; a zero m_size makes every position miss the old
    // piece without freeing its buffer.
    if (m_inner == &inner) return;
    m_inner = &inner;
    m_size = 0;
}

void TReadAheadStream::Forget() {
    m_inner = nullptr;
    m_size = 0;
    m_position = 0;
}

size_t TReadAheadStream::Read(void* buffer, size_t n) {
    if (!m_inner) throw EStreamError("Stream read error");
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < n) {
        // Whatever the piece holds at the position.
        if (m_position >= m_start && m_position < m_start + int64_t(m_size)) {
            const size_t at = size_t(m_position - m_start);
            const size_t k = std::min(n - done, m_size - at);
            std::memcpy(out + done, m_bytes.get() + at, k);
            done += k;
            m_position += int64_t(k);
            continue;
        }
        const size_t rest = n - done;
        // The source is moved every time because others may have moved it since the last read.
        m_inner->SetPosition(m_position);
        if (rest >= kPiece) {
            // As large as a piece or larger: read where it goes, not copied twice.
            const size_t r = m_inner->Read(out + done, rest);
            done += r;
            m_position += int64_t(r);
            // One direct read ends the call, so a short read of the source comes back as a short
            // result here.
            break;
        }
        if (!m_bytes) m_bytes = std::make_unique_for_overwrite<uint8_t[]>(kPiece);
        // The size is cleared before m_start moves: if the source's Read throws, no old bytes are
        // served as if they lay at the new offset.
        m_size = 0;
        m_start = m_position;
        m_size = m_inner->Read(m_bytes.get(), kPiece);
        if (m_size == 0) break;  // the end of the stream
    }
    return done;
}

int64_t TReadAheadStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t target = offset;
    // A target past the end is allowed; the next Read then gets nothing from the source and
    // returns 0.
    if (origin == TSeekOrigin::soCurrent) target = m_position + offset;
    else if (origin == TSeekOrigin::soEnd) target = Size() + offset;
    if (target < 0) throw EStreamError("Seek error");
    m_position = target;
    return m_position;
}

int64_t TReadAheadStream::Size() {
    if (!m_inner) return 0;
    return m_inner->Size();
}

void TReadAheadStream::SetSize(int64_t) { throw EStreamError("The stream is read-only"); }

}  // namespace sorvel
