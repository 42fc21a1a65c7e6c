// Bounds-checked little-endian reading and writing of records held in byte buffers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/Stream.h"

namespace sorvel {

// Reads fields from a byte range front to back. Every read that would pass the end throws EStreamError,
// so a record read from a damaged file can never touch memory beyond its buffer.
class TLEReader {
public:
    TLEReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit TLEReader(const std::vector<uint8_t>& bytes) : m_data(bytes.data()), m_size(bytes.size()) {}

    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_size - m_pos; }

    uint8_t U8() { Need(1); return m_data[m_pos++]; }
    uint16_t U16() { Need(2); uint16_t v = LoadLE16(m_data + m_pos); m_pos += 2; return v; }
    int16_t I16() { return int16_t(U16()); }
    uint32_t U32() { Need(4); uint32_t v = LoadLE32(m_data + m_pos); m_pos += 4; return v; }
    uint64_t U64() { Need(8); uint64_t v = LoadLE64(m_data + m_pos); m_pos += 8; return v; }
    void Bytes(void* out, size_t n) { Need(n); if (n) std::memcpy(out, m_data + m_pos, n); m_pos += n; }
    // The length is checked against what remains before anything is allocated.
    std::vector<uint8_t> Block(size_t n) {
        Need(n);
        std::vector<uint8_t> v(m_data + m_pos, m_data + m_pos + n);
        m_pos += n;
        return v;
    }
    std::string Text(size_t n) {
        Need(n);
        std::string s(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return s;
    }
    void Skip(size_t n) { Need(n); m_pos += n; }

private:
    void Need(size_t n) const {
        if (n > m_size - m_pos) throw EStreamError("Stream read error");
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Appends fields to a byte vector.
class TLEWriter {
public:
    explicit TLEWriter(std::vector<uint8_t>& out) : m_out(out) {}

    void U8(uint8_t v) { m_out.push_back(v); }
    void U16(uint16_t v) { uint8_t b[2]; StoreLE16(b, v); m_out.insert(m_out.end(), b, b + 2); }
    void I16(int16_t v) { U16(uint16_t(v)); }
    void U32(uint32_t v) { uint8_t b[4]; StoreLE32(b, v); m_out.insert(m_out.end(), b, b + 4); }
    void U64(uint64_t v) { uint8_t b[8]; StoreLE64(b, v); m_out.insert(m_out.end(), b, b + 8); }
    void Bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        m_out.insert(m_out.end(), b, b + n);
    }
    void Zeros(size_t n) { m_out.insert(m_out.end(), n, uint8_t(0)); }

private:
    std::vector<uint8_t>& m_out;
};

// A fixed-size record R (R::Size, R::Read, R::Write) as bytes, and back.
template <class R>
std::vector<uint8_t> RecordBytes(const R& record) {
    std::vector<uint8_t> out;
    out.reserve(R::Size);
    TLEWriter w(out);
    record.Write(w);
    return out;
}
template <class R>
R RecordFromBytes(const std::vector<uint8_t>& bytes) {
    TLEReader r(bytes);
    return R::Read(r);
}

// Reads exactly n bytes at the stream's position; n is checked against the bytes left in the stream
// before the buffer is allocated. Throws EStreamError.
std::vector<uint8_t> ReadStreamBytes(TStream& stream, size_t n);
// Reads the fixed-size record R at the stream's position.
template <class R>
R ReadStreamRecord(TStream& stream) {
    return RecordFromBytes<R>(ReadStreamBytes(stream, R::Size));
}
template <class R>
void WriteStreamRecord(TStream& stream, const R& record) {
    std::vector<uint8_t> bytes = RecordBytes(record);
    stream.WriteBuffer(bytes.data(), bytes.size());
}

}  // namespace sorvel
