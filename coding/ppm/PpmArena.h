// Model memory of the PPM codec: one zero-filled arena cut into 12-byte units, with free lists per size class,
// bump allocation from both ends and a 128-block reserve. References are 32-bit offsets; 0 means none.
#pragma once
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace sorvel::ppm {

// The arena never leaves the process, so its fields are read and written in the machine's own order with
// one load or store each (byte by byte, a field written and read back at once waits for the store to land).
// Some bytes are read through more than one view (a binary context's state overlaps FreqTotal and States),
// so the order is that of the little-endian record layout (PpmRecords.h), which is the machine's.
static_assert(std::endian::native == std::endian::little);
inline uint32_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(uint8_t* p, uint32_t v) {
    const uint16_t w = uint16_t(v);
    std::memcpy(p, &w, 2);
}
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

constexpr uint32_t kUnitSize = 12;
constexpr int kClassCount = 38;

// Thrown when a reference leaves the arena or a model invariant is broken (only hostile input gets there);
// the codec call then returns 0.
struct TPpmFault {};

class TPpmArena {
public:
    // Provides a zero-filled arena of SizeBytes; false when the memory is not available. An arena of the same
    // size from an earlier call is reused after zeroing the part that call touched.
    bool Allocate(uint32_t SizeBytes);
    void Release();
    // Between calls: when the calls so far have written more than KeepBytes, their pages go back to the
    // system (zero again, the arena stays mapped); a smaller extent stays and is cleared by the next call.
    void Trim(uint32_t KeepBytes);
    bool Allocated() const { return m_mem != nullptr; }

    // Empties the free lists, restores the reserve and both allocation ends. The bytes are left as they are.
    void Reset();

    // Each returns the reference of the new block, or 0 when the arena is exhausted.
    uint32_t AllocContextUnit();
    uint32_t AllocUnits(uint32_t n);
    // Makes room for n + 1 units in a block of n; 0 on failure (the old block stays valid).
    uint32_t GrowUnits(uint32_t block, uint32_t n);
    uint32_t ReduceUnits(uint32_t block, uint32_t from, uint32_t to);
    void FreeUnitsTo(uint32_t block, uint32_t n);

    // The Len bytes at Ref, checked to lie inside the arena; throws TPpmFault otherwise (none included).
    // Asks for the unit at Ref ahead of its use (a hint: nothing is read; a reference outside is ignored).
    void Prefetch(uint32_t Ref) const {
        if (Ref < m_end) __builtin_prefetch(m_mem.get() + Ref);
    }

    uint8_t* At(uint32_t Ref, uint32_t Len) {
        // One comparison: a Ref below kBase wraps round to a huge offset (Len is far below the arena size).
        if (Ref - kBase > m_end - kBase - Len) throw TPpmFault{};
        return m_mem.get() + Ref;
    }

private:
    // Offset of the arena's first byte in the allocated block: the unit in front of it keeps 0 free to mean none.
    static constexpr uint32_t kBase = kUnitSize;

    struct TFree {  // unmaps the arena
        TFree() : Bytes(0) {}
        explicit TFree(size_t bytes) : Bytes(bytes) {}
        void operator()(uint8_t* p) const;
        size_t Bytes;
    };

    void Push(uint32_t block, int cls);
    uint32_t Pop(int cls);
    void SplitBlock(uint32_t block, int oldCls, int newCls);

    std::unique_ptr<uint8_t, TFree> m_mem;
    uint32_t m_end = 0;  // offset one past the arena
    uint32_t m_size = 0;
    uint32_t m_lowMark = 0;
    uint32_t m_highMark = 0;
    // The extent written since the arena was last zero: [kBase, m_touchedLow) and [m_touchedHigh, m_end).
    uint32_t m_touchedLow = 0;
    uint32_t m_touchedHigh = 0;
    bool m_reserve = false;
    uint32_t m_freeHead[kClassCount] = {};
};

}  // namespace sorvel::ppm
