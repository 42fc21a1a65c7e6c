// Standard output as the output of extracted items (extract --to-stdout): written in order, never sought.
#pragma once
#include <iostream>

#include "platform/Stream.h"

namespace sorvel::cli {

// Only moves forward. m_position counts the bytes actually written and serves as both Size and the
// answer to a seek that does not move.
class TStdoutStream final : public TStream {
public:
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void* buffer, size_t n) override {
        const std::streamsize written = std::cout.rdbuf()->sputn(static_cast<const char*>(buffer), std::streamsize(n));
        // sputn may take fewer than n bytes, and only those are counted. The caller sees the short
        // count.
        m_position += written;
        return size_t(written);
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        // Seeking to the current position succeeds so that callers can check where they are; any
        // real move throws.
        if (origin == TSeekOrigin::soBeginning && offset == m_position) return m_position;
        // For the current and end origins, offset 0 means here, because the end of what was
        // written is the position.
        if (origin != TSeekOrigin::soBeginning && offset == 0) return m_position;
        throw EStreamError("standard output cannot be sought");
    }
    int64_t Size() override { return m_position; }
    void SetSize(int64_t) override { throw EStreamError("standard output cannot be cut"); }
    void Flush() override { std::cout.flush(); }

private:
    int64_t m_position = 0;
};

}  // namespace sorvel::cli
