/*
 * Serves reads of a stream section through a window of at most 64 KiB. Need rejects a request
 * longer than what is left before the limit. Read refills the window at the current position
 * whenever that position lies outside it, and copies across refills until n bytes are out.
 */
#include "format/StreamReader.h"

#include <algorithm>
#include <cstring>

namespace sorvel {

namespace {
constexpr size_t kChunk = 1 << 16;
}

TBufferedStreamReader::TBufferedStreamReader(TStream& stream, int64_t start, int64_t limit) {
    Rebind(stream, start, limit);
}

void TBufferedStreamReader::Rebind(TStream& stream, int64_t start, int64_t limit) {
    m_stream = &stream;
    m_pos = start;
    // A limit below start is raised to start, so Remaining is never negative: start 100 with limit
    // 40 lets nothing be read.
    m_limit = std::max(start, limit);
    m_buffer.clear();
    m_bufferStart = start;
}

void TBufferedStreamReader::Need(size_t n) const {
    if (m_pos < 0 || uint64_t(Remaining()) < n) throw EStreamError("Stream read error");
}

void TBufferedStreamReader::Read(void* out, size_t n) {
    Need(n);
    uint8_t* dst = static_cast<uint8_t*>(out);
    while (n > 0) {
        int64_t offset = m_pos - m_bufferStart;
        if (offset < 0 || offset >= int64_t(m_buffer.size())) {
            // The refill stops at the limit: with 10 bytes left before it, only 10 are read.
            size_t want = size_t(std::min<int64_t>(int64_t(kChunk), m_limit - m_pos));
            m_buffer.resize(want);
            m_stream->SetPosition(m_pos);
            m_stream->ReadBuffer(m_buffer.data(), want);
            m_bufferStart = m_pos;
            offset = 0;
        }
        size_t take = std::min(n, m_buffer.size() - size_t(offset));
        std::memcpy(dst, m_buffer.data() + offset, take);
        dst += take;
        n -= take;
        m_pos += int64_t(take);
    }
}

std::vector<uint8_t> TBufferedStreamReader::ReadBlock(size_t n) {
    Need(n);
    std::vector<uint8_t> v(n);
    Read(v.data(), n);
    return v;
}

std::string TBufferedStreamReader::ReadText(size_t n) {
    Need(n);
    std::string s(n, '\0');
    Read(s.data(), n);
    return s;
}

}  // namespace sorvel
