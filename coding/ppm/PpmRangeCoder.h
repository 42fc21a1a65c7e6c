// The 32-bit carry-less range coder of the PPM stream. Intervals are checked before use, so that a broken
// model can never drive the range to 0 (which would make normalisation loop for ever).
#pragma once
#include <cstddef>
#include <cstdint>

#include "coding/ppm/PpmArena.h"

namespace sorvel::ppm {

constexpr uint32_t kRangeTop = 1u << 24;
constexpr uint32_t kRangeBot = 1u << 15;
constexpr uint32_t kBinaryShift = 14;

// Thrown when the compressed stream would pass the capacity of the output.
struct TPpmOutputFull {};

class TPpmRangeEncoder {
public:
    TPpmRangeEncoder(uint8_t* out, size_t capacity) : m_out(out), m_capacity(capacity) {}

    void Encode(uint32_t cumLow, uint32_t cumHigh, uint32_t total) {
        if (cumHigh <= cumLow || cumHigh > total) throw TPpmFault{};
        m_range /= total;
        Narrow(cumLow, cumHigh);
    }
    void EncodeBinary(uint32_t cumLow, uint32_t cumHigh) {
        if (cumHigh <= cumLow || cumHigh > (1u << kBinaryShift)) throw TPpmFault{};
        m_range >>= kBinaryShift;
        Narrow(cumLow, cumHigh);
    }
    void Normalise() {
        for (;;) {
            if ((m_low ^ (m_low + m_range)) >= kRangeTop) {
                if (m_range >= kRangeBot) return;
                m_range = (0u - m_low) & (kRangeBot - 1);
                if (m_range == 0) throw TPpmFault{};
            }
            Put(uint8_t(m_low >> 24));
            m_range <<= 8;
            m_low <<= 8;
        }
    }
    void Flush() {
        for (int i = 0; i < 4; ++i) {
            Put(uint8_t(m_low >> 24));
            m_low <<= 8;
        }
    }
    size_t Written() const { return m_pos; }

private:
    void Narrow(uint32_t cumLow, uint32_t cumHigh) {
        if (m_range == 0) throw TPpmFault{};
        m_low += cumLow * m_range;
        m_range *= cumHigh - cumLow;
    }
    void Put(uint8_t b) {
        if (m_pos >= m_capacity) throw TPpmOutputFull{};
        m_out[m_pos++] = b;
    }

    uint8_t* m_out;
    size_t m_capacity;
    size_t m_pos = 0;
    uint32_t m_low = 0;
    uint32_t m_range = 0xFFFFFFFFu;
};

class TPpmRangeDecoder {
public:
    TPpmRangeDecoder(const uint8_t* in, size_t size) : m_in(in), m_size(size) {
        for (int i = 0; i < 4; ++i) m_code = (m_code << 8) | Next();
    }

    // The count of the next symbol on a scale of Total; may be Total or more in a damaged stream.
    uint32_t GetCount(uint32_t total) {
        if (total == 0) throw TPpmFault{};
        m_scale = total;
        m_range /= total;
        if (m_range == 0) throw TPpmFault{};
        return (m_code - m_low) / m_range;
    }
    uint32_t GetBinaryCount() {
        m_scale = 1u << kBinaryShift;
        m_range >>= kBinaryShift;
        if (m_range == 0) throw TPpmFault{};
        return (m_code - m_low) / m_range;
    }
    // Removes the decoded interval; the scale was set by the GetCount call before.
    void Remove(uint32_t cumLow, uint32_t cumHigh) {
        if (cumHigh <= cumLow || cumHigh > m_scale) throw TPpmFault{};
        m_low += cumLow * m_range;
        m_range *= cumHigh - cumLow;
    }
    void Normalise() {
        for (;;) {
            if ((m_low ^ (m_low + m_range)) >= kRangeTop) {
                if (m_range >= kRangeBot) return;
                m_range = (0u - m_low) & (kRangeBot - 1);
                if (m_range == 0) throw TPpmFault{};
            }
            m_code = (m_code << 8) | Next();
            m_range <<= 8;
            m_low <<= 8;
        }
    }

private:
    // Past the end of the stream the coder reads all one bits.
    uint32_t Next() { return m_pos < m_size ? m_in[m_pos++] : 0xFFu; }

    const uint8_t* m_in;
    size_t m_size;
    size_t m_pos = 0;
    uint32_t m_low = 0;
    uint32_t m_range = 0xFFFFFFFFu;
    uint32_t m_code = 0;
    uint32_t m_scale = 0;
};

}  // namespace sorvel::ppm
