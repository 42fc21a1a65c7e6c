#include "engine/ItemData.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <sys/random.h>

#include "coding/Compression.h"
#include "coding/Crc32.h"
#include "coding/Encryption.h"
#include "platform/ByteOrder.h"

namespace sorvel {

namespace {

uint32_t Crc16(const std::array<uint8_t, 16>& bytes) { return ~CalcCRC32(0xFFFFFFFFu, bytes.data(), 16); }

void FillRandom(uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t r = getrandom(p, n, 0);
        if (r < 0) throw std::runtime_error("no random source");
        p += r;
        n -= size_t(r);
    }
}

// The most a codec may add to a block: deflate and bzip2 stay far below, PPM's buffer is n + n/20 + 50.
uint64_t MaxStoredLength(uint32_t plain) { return uint64_t(plain) + plain / 8 + 4096; }

}  // namespace

bool MakePasswordCheck(TItemDataHeader& header, uint8_t crypto, const std::string& password) {
    FillRandom(header.CheckBlock.data(), header.CheckBlock.size());
    header.CheckCrc = Crc16(header.CheckBlock);
    header.Crypto = int16_t(crypto);
    return EncryptBuffer(crypto, header.CheckBlock.data(), 16, password);
}

bool PasswordMatches(const TItemDataHeader& header, const std::string& password) {
    std::array<uint8_t, 16> copy = header.CheckBlock;
    if (!DecryptBuffer(uint8_t(header.Crypto), copy.data(), 16, password)) return false;
    return Crc16(copy) == header.CheckCrc;
}

bool EncodeBlock(const TItemCoding& coding, const uint8_t* plain, uint32_t size, std::vector<uint8_t>& stored) {
    if (coding.Mode > 0) {
        if (!CompressBuffer(coding.Algorithm, coding.Mode, plain, int32_t(size), stored)) return false;
    } else {
        stored.assign(plain, plain + size);
    }
    if (!coding.Password.empty())
        return EncryptBuffer(coding.Crypto, stored.data(), int32_t(stored.size()), coding.Password);
    return true;
}

bool DecodeBlock(const TItemDataHeader& header, const std::string& password, std::vector<uint8_t>& stored,
                 uint32_t expected, std::vector<uint8_t>& plain) {
    if (header.IsEncrypted() &&
        !DecryptBuffer(uint8_t(header.Crypto), stored.data(), int32_t(stored.size()), password))
        return false;
    if (header.Mode == 0) {
        if (stored.size() != expected) return false;
        plain.swap(stored);
        return true;
    }
    int32_t outSize = int32_t(expected);
    if (!DecompressBuffer(header.Algorithm, stored.data(), int32_t(stored.size()), plain, outSize)) return false;
    // A block that decodes to another size than announced is damaged, whatever its CRC would say.
    return uint32_t(outSize) == expected;
}

TItemWriteResult WriteItemData(TStream& source, TStream& dest, const TItemCoding& coding, const TItemDataEvents& events) {
    TItemWriteResult result;
    const int64_t sourceSize = source.Size();
    source.SetPosition(0);
    const uint32_t blockSize = CompressionBlockSize(coding.Mode);
    const bool encrypted = !coding.Password.empty();

    TItemDataHeader header;
    if (encrypted) {
        if (!MakePasswordCheck(header, coding.Crypto, coding.Password)) return result;
    }
    header.BlockSize = blockSize;
    header.Algorithm = coding.Algorithm;
    header.Mode = coding.Mode;

    const int64_t start = dest.Position();
    auto bytes = RecordBytes(header);
    if (dest.Write(bytes.data(), bytes.size()) != bytes.size()) return result;
    result.BytesWritten = kItemDataHeaderSize;

    uint32_t crc = 0xFFFFFFFFu;
    std::vector<uint8_t> block(size_t(std::min<int64_t>(blockSize, std::max<int64_t>(sourceSize, 1))));
    std::vector<uint8_t> stored;
    while (int64_t(result.BytesRead) < sourceSize) {
        if (events.BeforeBlock && !events.BeforeBlock(double(result.BytesRead), double(sourceSize))) {
            result.Cancelled = true;
            break;
        }
        uint32_t n = uint32_t(std::min<int64_t>(blockSize, sourceSize - int64_t(result.BytesRead)));
        if (source.Read(block.data(), n) != n) break;
        crc = CalcCRC32(crc, block.data(), n);
        if (!EncodeBlock(coding, block.data(), n, stored)) break;
        uint8_t length[4];
        StoreLE32(length, uint32_t(stored.size()));
        if (dest.Write(length, 4) != 4) break;
        if (dest.Write(stored.data(), stored.size()) != stored.size()) break;
        result.BytesWritten += 4 + stored.size();
        result.BytesRead += n;
        header.BlockCount += 1;
    }

    result.Crc = ~crc;
    const int64_t end = dest.Position();
    header.StoredSize = uint32_t(result.BytesWritten);
    header.PlainSize = uint32_t(sourceSize);
    header.DataCrc = result.Crc;
    bytes = RecordBytes(header);
    dest.SetPosition(start);
    dest.WriteBuffer(bytes.data(), bytes.size());
    dest.SetPosition(end);
    return result;
}

TItemReadResult ReadNativeItemData(const TStoredReader& read, uint64_t compressedSize, uint64_t plainSize,
                                   std::string& password, TStream& output, const TItemDataEvents& events) {
    TItemReadResult result;
    uint8_t raw[kItemDataHeaderSize];
    if (compressedSize < kItemDataHeaderSize || !read(raw, sizeof raw)) return result;
    TLEReader headerReader(raw, sizeof raw);
    const TItemDataHeader h = TItemDataHeader::Read(headerReader);
    uint64_t consumed = kItemDataHeaderSize;

    // The header is hostile until proven otherwise: every field is checked against the directory's sizes.
    if (h.Algorithm > caPPM || h.Mode > 9 || h.Crypto < TItemDataHeader::kNotEncrypted || h.Crypto > caSquare) return result;
    if (h.BlockSize == 0 || h.BlockSize > kMaxItemBlockSize) return result;
    if (h.StoredSize != uint32_t(compressedSize) || h.PlainSize != uint32_t(plainSize)) return result;
    if (h.BlockCount != (plainSize + h.BlockSize - 1) / h.BlockSize) return result;
    if (uint64_t(h.BlockCount) * 4 > compressedSize - consumed) return result;

    if (h.IsEncrypted()) {
        while (!PasswordMatches(h, password)) {
            if (!events.AskPassword || !events.AskPassword(password)) {
                result.Skipped = true;
                return result;
            }
        }
    }

    uint32_t crc = 0xFFFFFFFFu;
    std::vector<uint8_t> stored;
    std::vector<uint8_t> plain;
    for (uint32_t i = 0; i < h.BlockCount; ++i) {
        if (events.BeforeBlock && !events.BeforeBlock(double(consumed), double(compressedSize))) {
            result.Cancelled = true;
            result.Ok = true;
            break;
        }
        uint8_t lengthBytes[4];
        if (compressedSize - consumed < 4 || !read(lengthBytes, 4)) return result;
        consumed += 4;
        const uint32_t length = LoadLE32(lengthBytes);
        const uint32_t expected = i + 1 == h.BlockCount ? uint32_t(plainSize - result.BytesWritten) : h.BlockSize;
        if (length > compressedSize - consumed || length > MaxStoredLength(expected) || length == 0) return result;
        stored.resize(length);
        if (!read(stored.data(), length)) return result;
        consumed += length;
        if (!DecodeBlock(h, password, stored, expected, plain)) return result;
        crc = CalcCRC32(crc, plain.data(), expected);
        if (output.Write(plain.data(), expected) != expected) return result;
        result.BytesWritten += expected;
    }
    result.Crc = ~crc;
    if (!result.Cancelled) result.Ok = true;
    return result;
}

}  // namespace sorvel
