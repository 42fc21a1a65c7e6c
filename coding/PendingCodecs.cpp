// Temporary: lets the libraries link until the block codecs land. Deleted by the codec change.
#include "coding/Compression.h"
#include "coding/Crc32.h"

namespace sorvel {
bool CompressBuffer(uint8_t, uint8_t, const void*, int32_t, std::vector<uint8_t>&) { return false; }
bool DecompressBuffer(uint8_t, const void*, int32_t, std::vector<uint8_t>& o, int32_t& s) { o.clear(); s = 0; return false; }
uint32_t CalcCRC32(uint32_t crc, const void*, int64_t) { return crc; }
}  // namespace sorvel
