#include "coding/Crc32.h"

#include <array>

#include <libdeflate.h>

namespace sorvel {

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();
static_assert(kTable[1] == 0x77073096u && kTable[255] == 0x2D02EF8Du);

}  // namespace

uint32_t CalcCRC32(uint32_t CRC, const void* Buffer, int64_t Size) {
    if (!Buffer || Size <= 0) return CRC;
    // libdeflate folds with carry-less multiplication where the CPU has it (about eight times zlib's
    // crc32 and a hundred times the table loop here). Its convention complements on entry and exit;
    // ours does not, so the complements cancel.
    return ~libdeflate_crc32(~CRC, Buffer, size_t(Size));
}

uint32_t CalcCRC32Table(uint32_t CRC, const void* Buffer, int64_t Size) {
    if (!Buffer || Size <= 0) return CRC;
    const auto* p = static_cast<const uint8_t*>(Buffer);
    for (int64_t i = 0; i < Size; ++i) CRC = (CRC >> 8) ^ kTable[(CRC ^ p[i]) & 0xFF];
    return CRC;
}

uint32_t CRC32Byte(uint8_t B, uint32_t CRC) { return kTable[(CRC ^ B) & 0xFF] ^ (CRC >> 8); }

}  // namespace sorvel
