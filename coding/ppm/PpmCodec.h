// PPM block codec: one block in, one self-contained stream out (a 4-byte header with order, memory size and
// variant, then the range-coder bytes). Each instance owns its model, so instances may run on different threads;
// an instance keeps its arena for its next call (zeroed again before use) until it is destroyed.
#pragma once
#include <cstdint>
#include <vector>

#include "coding/ppm/PpmModel.h"

namespace sorvel {

class TPpmCodec {
public:
    // Compresses InSize bytes with a model of the given order (2..16) in an arena of MemoryMB MiB (1..256).
    // Returns the stream size (header included), or 0 when the parameters are out of range, the arena cannot
    // be allocated or the stream would not fit into OutCapacity bytes. Never throws.
    int32_t Compress(const uint8_t* In, int32_t InSize, uint8_t* Out, int32_t OutCapacity, int MemoryMB, int Order);
    // Returns the number of bytes produced, or 0 when the header is not a PPM header, the arena cannot be
    // allocated or the output would pass OutCapacity. A damaged stream gives wrong bytes or 0; never throws.
    int32_t Decompress(const uint8_t* In, int32_t InSize, uint8_t* Out, int32_t OutCapacity);
    // The same into a vector that grows with the output up to OutCapacity; resized to the result.
    int32_t Decompress(const uint8_t* In, int32_t InSize, std::vector<uint8_t>& Out, int32_t OutCapacity);
    // How often the model of the last call was restarted because its arena was full.
    uint32_t Restarts() const { return m_model.Restarts(); }
    // Between calls: keeps the arena for the next call when the calls so far wrote at most KeepBytes of it
    // (cleared again by that call), else gives its pages back to the system and keeps only the mapping.
    void Trim(uint32_t KeepBytes) { m_model.Trim(KeepBytes); }

private:
    template <typename TSink>
    int32_t Decode(const uint8_t* In, int32_t InSize, TSink& sink);

    ppm::TPpmModel m_model;
};

// The header word: bits 0-3 order - 1, bits 4-11 memory in MiB - 1, bits 12-31 the variant 6.
constexpr uint32_t kPpmVariant = 6;
constexpr uint32_t PpmHeaderWord(int Order, int MemoryMB) {
    return uint32_t(Order - 1) | (uint32_t(MemoryMB - 1) << 4) | (kPpmVariant << 12);
}

// One call on a codec of its own.
int32_t PpmCompress(const void* In, int32_t InSize, void* Out, int32_t OutCapacity, int MemoryMB, int Order);
int32_t PpmDecompress(const void* In, int32_t InSize, void* Out, int32_t OutCapacity);

}  // namespace sorvel
