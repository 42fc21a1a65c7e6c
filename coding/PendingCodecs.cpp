// Temporary: lets the libraries link until the block codecs land. Deleted by the codec change.
#include "coding/Compression.h"

namespace sorvel {
bool CompressBuffer(uint8_t, uint8_t, const void*, int32_t, std::vector<uint8_t>&) { return false; }
bool DecompressBuffer(uint8_t, const void*, int32_t, std::vector<uint8_t>& o, int32_t& s) { o.clear(); s = 0; return false; }
}  // namespace sorvel
