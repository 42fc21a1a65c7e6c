// The block path of native items: a stored block decrypted (when the first byte asks for a cipher) and
// decoded by zlib or bzip2 into at most its expected size; and compressing any input must decode back to it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "coding/Compression.h"
#include "engine/ItemData.h"
#include "platform/ByteOrder.h"

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > (2u << 20)) return 0;
    const uint8_t control = data[0];
    const uint32_t expected = LoadLE32(data + 1) % (kMaxItemBlockSize + 1);
    std::vector<uint8_t> block(data + 5, data + size);

    TItemDataHeader header;
    header.Algorithm = control & 1;  // caZLIB or caBZIP
    header.Mode = uint8_t(1 + (control >> 1) % 9);
    if (control & 0x80) header.Crypto = int16_t((control >> 4) & 7);
    std::vector<uint8_t> plain;
    const bool ok = DecodeBlock(header, "fuzz-password", block, expected, plain);
    if (ok && plain.size() < expected) __builtin_trap();

    // Round trip of the raw input (bounded, so that bzip2's slow inputs do not time out).
    if ((control & 0x40) && size - 5 <= (256u << 10) && size > 5) {
        std::vector<uint8_t> packed, back;
        if (CompressBuffer(header.Algorithm, header.Mode, data + 5, int32_t(size - 5), packed)) {
            int32_t n = int32_t(size - 5);
            if (!DecompressBuffer(header.Algorithm, packed.data(), int32_t(packed.size()), back, n)) __builtin_trap();
            if (size_t(n) != size - 5 || std::memcmp(back.data(), data + 5, size - 5) != 0) __builtin_trap();
        }
    }
    return 0;
}
