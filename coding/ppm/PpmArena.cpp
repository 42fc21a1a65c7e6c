/*
 * Allocates PPM model memory in 38 size classes of 1..128 twelve-byte units. A block comes from
 * its class's free list, else from the rising low mark, else from splitting a larger free block
 * once the reserve has been put on the largest list. Context units come from the high mark
 * downward. Free lists are threaded through the blocks themselves. The touched marks record what
 * was written, so reuse clears it and Trim discards only that.
 */
#include "coding/ppm/PpmArena.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/PageMemory.h"

namespace sorvel::ppm {

namespace {

// Class sizes in units: 1-4, 6-12 by 2, 15-24 by 3 and 28-128 by 4, which is 4 + 4 + 4 + 26 = 38
// classes.
constexpr std::array<uint8_t, kClassCount> MakeUnitsOfClass() {
    std::array<uint8_t, kClassCount> u{};
    int i = 0;
    for (int v = 1; v <= 4; ++v) u[i++] = uint8_t(v);
    for (int v = 6; v <= 12; v += 2) u[i++] = uint8_t(v);
    for (int v = 15; v <= 24; v += 3) u[i++] = uint8_t(v);
    for (int v = 28; v <= 128; v += 4) u[i++] = uint8_t(v);
    return u;
}
constexpr std::array<uint8_t, kClassCount> kUnitsOfClass = MakeUnitsOfClass();

// Maps a unit count to the smallest class that holds it: 5 units go to class 4, which has 6 units.
constexpr std::array<uint8_t, 128> MakeClassOfUnits() {
    std::array<uint8_t, 128> c{};
    int cls = 0;
    for (int n = 1; n <= 128; ++n) {
        while (kUnitsOfClass[cls] < n) ++cls;
        c[n - 1] = uint8_t(cls);
    }
    return c;
}
constexpr std::array<uint8_t, 128> kClassOfUnits = MakeClassOfUnits();

static_assert(kUnitsOfClass[37] == 128 && kUnitsOfClass[12] == 28 && kClassOfUnits[4] == 4);

// The reserve: the first 128 blocks of 128 units, handed out only when everything else is used up.
constexpr uint32_t kReserveBlocks = 128;
constexpr uint32_t kReserveBlockBytes = 128 * kUnitSize;
constexpr uint32_t kReserveBytes = kReserveBlocks * kReserveBlockBytes;  // 0x30000
static_assert(kReserveBytes == 0x30000);

int ClassOf(uint32_t units) {
    if (units == 0 || units > 128) throw TPpmFault{};
    return kClassOfUnits[units - 1];
}

}  // namespace

void TPpmArena::TFree::operator()(uint8_t* p) const { UnmapPages(p, Bytes); }

bool TPpmArena::Allocate(uint32_t SizeBytes) {
    if (m_mem && m_size == SizeBytes) {
        // Everything the last call wrote lies below the highest low mark or above the lowest high mark.
        m_touchedLow = std::max(m_touchedLow, m_lowMark);
        m_touchedHigh = std::min(m_touchedHigh, m_highMark);
        // Only the written extent is cleared, so pages the last call never wrote are left alone.
        std::memset(m_mem.get() + kBase, 0, m_touchedLow - kBase);
        std::memset(m_mem.get() + m_touchedHigh, 0, m_end - m_touchedHigh);
        m_touchedLow = kBase;
        m_touchedHigh = m_end;
        Reset();
        return true;
    }
    Release();
    // The arena must hold the reserve plus 256 units; the upper bound keeps kBase + SizeBytes and
    // offsets up to m_end within 32 bits.
    if (SizeBytes < kReserveBytes + 256 * kUnitSize || SizeBytes > 0xFFFFFFFFu - 2 * kBase) return false;
    // Fresh zero pages straight from the system, so that only the part the model touches costs anything.
    // (calloc would do so only while the allocator hands blocks of this size to the system: after the first
    // one is freed it keeps them, and every arena of the next item is cleared byte by byte.)
    const size_t bytes = size_t(SizeBytes) + kBase;
    uint8_t* p = MapZeroPages(bytes);
    if (!p) return false;
    m_mem = std::unique_ptr<uint8_t, TFree>(p, TFree(bytes));
    m_size = SizeBytes;
    m_end = kBase + SizeBytes;
    m_touchedLow = kBase;
    m_touchedHigh = m_end;
    m_lowMark = kBase;
    m_highMark = m_end;
    Reset();
    return true;
}

void TPpmArena::Trim(uint32_t KeepBytes) {
    if (!m_mem) return;
    m_touchedLow = std::max(m_touchedLow, m_lowMark);
    m_touchedHigh = std::min(m_touchedHigh, m_highMark);
    if ((m_touchedLow - kBase) + (m_end - m_touchedHigh) <= KeepBytes) return;
    DiscardPages(m_mem.get(), m_touchedLow);
    DiscardPages(m_mem.get() + m_touchedHigh, m_end - m_touchedHigh);
    m_touchedLow = kBase;
    m_touchedHigh = m_end;
    m_lowMark = kBase;
    m_highMark = m_end;
}

void TPpmArena::Release() {
    m_mem.reset();
    m_size = m_end = 0;
}

void TPpmArena::Reset() {
    m_touchedLow = std::max(m_touchedLow, m_lowMark);
    m_touchedHigh = std::min(m_touchedHigh, m_highMark);
    for (auto& h : m_freeHead) h = 0;
    m_reserve = true;
    // The low end starts above the reserve; the high end is rounded down to whole units, so size
    // 1,000,000 gives 83,333 units and a high mark of kBase + 999,996.
    m_lowMark = kBase + kReserveBytes;
    m_highMark = kBase + (m_size / kUnitSize) * kUnitSize;
}

// Bytes 4..7 of a free block hold the next block of its list; 0 ends the list.
void TPpmArena::Push(uint32_t block, int cls) {
    Store32(At(block, 4), m_freeHead[cls]);
    m_freeHead[cls] = block;
}

uint32_t TPpmArena::Pop(int cls) {
    uint32_t block = m_freeHead[cls];
    m_freeHead[cls] = Load32(At(block, 4));
    return block;
}

// Returns the surplus to the free lists in at most two pieces. For example, class 20 (60 units)
// cut to class 4 (6 units) leaves 54 units, which has no exact class. So 52 units go to class 18
// and the last 2 to class 1.
void TPpmArena::SplitBlock(uint32_t block, int oldCls, int newCls) {
    uint32_t k = kUnitsOfClass[oldCls] - kUnitsOfClass[newCls];
    uint32_t tail = block + kUnitsOfClass[newCls] * kUnitSize;
    int cls = ClassOf(k);
    if (kUnitsOfClass[cls] != k) {
        --cls;
        Push(tail, cls);
        tail += kUnitsOfClass[cls] * kUnitSize;
        k -= kUnitsOfClass[cls];
    }
    Push(tail, ClassOf(k));
}

uint32_t TPpmArena::AllocContextUnit() {
    // Context units come from the top while the two marks have not met; after that they are taken
    // as one-unit blocks like any other.
    if (m_highMark != m_lowMark) {
        m_highMark -= kUnitSize;
        return m_highMark;
    }
    return AllocUnits(1);
}

uint32_t TPpmArena::AllocUnits(uint32_t n) {
    const int cls = ClassOf(n);
    if (m_freeHead[cls]) return Pop(cls);
    const uint32_t bytes = kUnitsOfClass[cls] * kUnitSize;
    // Bumping takes the whole class size, not n: n 5 takes 6 units, 72 bytes.
    if (m_highMark - m_lowMark >= bytes) {
        uint32_t block = m_lowMark;
        m_lowMark += bytes;
        return block;
    }
    // The reserve is released at most once per Reset.
    if (m_reserve) {
        for (uint32_t i = 0; i < kReserveBlocks; ++i) Push(kBase + i * kReserveBlockBytes, kClassCount - 1);
        m_reserve = false;
    }
    for (int c = cls + 1; c < kClassCount; ++c) {
        if (!m_freeHead[c]) continue;
        uint32_t block = Pop(c);
        SplitBlock(block, c, cls);
        return block;
    }
    return 0;
}

uint32_t TPpmArena::GrowUnits(uint32_t block, uint32_t n) {
    const int oldCls = ClassOf(n);
    // A block always spans its full class, so growing within a class costs nothing: 7 units to 8
    // stays in class 5.
    if (oldCls == ClassOf(n + 1)) return block;
    uint32_t grown = AllocUnits(n + 1);
    if (!grown) return 0;
    const uint32_t bytes = kUnitsOfClass[oldCls] * kUnitSize;
    std::memcpy(At(grown, bytes), At(block, bytes), bytes);
    Push(block, oldCls);
    return grown;
}

uint32_t TPpmArena::ReduceUnits(uint32_t block, uint32_t from, uint32_t to) {
    const int i0 = ClassOf(from), i1 = ClassOf(to);
    if (i0 == i1) return block;
    // Prefers moving the contents to a free block of the smaller class, which keeps the large
    // block whole; otherwise the block stays in place and its tail is split off.
    if (m_freeHead[i1]) {
        uint32_t smaller = Pop(i1);
        const uint32_t bytes = kUnitsOfClass[i1] * kUnitSize;
        std::memmove(At(smaller, bytes), At(block, bytes), bytes);
        Push(block, i0);
        return smaller;
    }
    SplitBlock(block, i0, i1);
    return block;
}

void TPpmArena::FreeUnitsTo(uint32_t block, uint32_t n) { Push(block, ClassOf(n)); }

}  // namespace sorvel::ppm
