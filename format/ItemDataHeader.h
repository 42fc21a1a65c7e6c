// The 50-byte item data header in front of the block frames of every native item.
#pragma once
#include <array>
#include <cstdint>

#include "format/ByteIO.h"
#include "format/FormatConstants.h"

namespace sorvel {

struct TItemDataHeader {
    static constexpr size_t Size = kItemDataHeaderSize;
    static constexpr int16_t kNotEncrypted = -1;

    uint32_t BlockSize = 0;   // uncompressed bytes per block
    uint32_t StoredSize = 0;  // bytes of the whole item data, this header included (low 32 bits)
    uint32_t PlainSize = 0;   // uncompressed size of the item (low 32 bits)
    uint32_t DataCrc = 0;
    uint32_t BlockCount = 0;
    uint8_t Algorithm = 0;    // TDZVCompressionAlgorithm
    uint8_t Mode = 0;         // compression mode 0..9
    int16_t Crypto = kNotEncrypted;  // TDZVCryptoAlgorithm, or -1
    uint32_t CheckCrc = 0;    // CRC-32 of the plain password check block
    std::array<uint8_t, 16> CheckBlock{};  // the enciphered password check block
    // 6 reserved zero bytes follow; they are skipped when read and written as zero.

    static TItemDataHeader Read(TLEReader& r);
    void Write(TLEWriter& w) const;
    bool IsEncrypted() const { return Crypto != kNotEncrypted; }
    bool operator==(const TItemDataHeader&) const = default;
};

}  // namespace sorvel
