// Buffered, bounds-checked reading of a stream section (the central directory) up to a limit position.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Stream.h"

namespace sorvel {

class TBufferedStreamReader {
public:
    // Reads stream from start; nothing at or beyond limit is ever read.
    TBufferedStreamReader(TStream& stream, int64_t start, int64_t limit);
    // Continues on another stream (the next volume) from start up to limit.
    void Rebind(TStream& stream, int64_t start, int64_t limit);

    int64_t Position() const { return m_pos; }
    int64_t Remaining() const { return m_limit - m_pos; }
    // Throw EStreamError when fewer than n bytes remain before the limit (checked before allocating).
    void Read(void* out, size_t n);
    std::vector<uint8_t> ReadBlock(size_t n);
    std::string ReadText(size_t n);

private:
    void Need(size_t n) const;
    TStream* m_stream;
    int64_t m_pos;
    int64_t m_limit;
    std::vector<uint8_t> m_buffer;
    int64_t m_bufferStart = 0;  // stream position of m_buffer[0]
};

}  // namespace sorvel
