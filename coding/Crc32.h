// CRC-32 of ZIP (reflected polynomial 0xEDB88320). The update routines do no inversion: callers start
// from 0xFFFFFFFF and complement at the end.
#pragma once
#include <cstdint>

namespace sorvel {

uint32_t CalcCRC32(uint32_t CRC, const void* Buffer, int64_t Size);
// The same update one table lookup per byte: the reference the fast routine is tested against.
uint32_t CalcCRC32Table(uint32_t CRC, const void* Buffer, int64_t Size);
inline void UpdateCRC32(const void* Buffer, int64_t Size, uint32_t& CRC) { CRC = CalcCRC32(CRC, Buffer, Size); }
uint32_t CRC32Byte(uint8_t B, uint32_t CRC);

}  // namespace sorvel
