// A stream that takes every byte and keeps none: the output of items being tested.
#pragma once
#include "platform/Stream.h"

namespace sorvel {

class TNullStream final : public TStream {
public:
    // Nothing is stored, so every read yields no bytes.
    size_t Read(void*, size_t) override { return 0; }
    // Size grows to the furthest position written: 10 bytes written after a seek to 100 give size
    // 110.
    size_t Write(const void*, size_t n) override {
        m_position += int64_t(n);
        if (m_position > m_size) m_size = m_position;
        return n;
    }
    // A seek past the end is allowed and leaves the size alone; only a negative result throws.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        const int64_t base = origin == TSeekOrigin::soBeginning ? 0
                             : origin == TSeekOrigin::soCurrent ? m_position
                                                                : m_size;
        if (base + offset < 0) throw EStreamError("seek before the start of the stream");
        m_position = base + offset;
        return m_position;
    }
    int64_t Size() override { return m_size; }
    // A negative size becomes 0, and a position beyond the new end is pulled back to it.
    void SetSize(int64_t size) override {
        m_size = size < 0 ? 0 : size;
        if (m_position > m_size) m_position = m_size;
    }

private:
    int64_t m_position = 0;
    int64_t m_size = 0;
};

}  // namespace sorvel
