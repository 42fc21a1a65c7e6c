// Items of other ZIP tools: stored (0) or deflated (8), optionally under the traditional ZIP cipher.
// The data are read in 1 MiB chunks, decrypted and inflated chunk by chunk.
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "coding/Crc32.h"
#include "coding/ZipCrypt.h"
#include "engine/BaseArchiver.h"
#include "engine/VolumeWriter.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {

constexpr size_t kChunk = 0x100000;
// Room for the usual expansion of one deflated chunk in one inflate call (about 6 MiB).
constexpr size_t kFirstOutput = ((kChunk + kChunk / 2 + 12 + 255) * 4) & ~size_t(255);
// Beyond this the chunk's output is handed on in parts instead of growing further, so that a chunk that
// expands a thousandfold does not hold a gigabyte in memory.
constexpr size_t kMaxOutput = 64 * kChunk;
constexpr size_t kEncryptionHeaderSize = 12;
constexpr uint16_t kFlagDataDescriptor = 0x0008;

// The check byte of the decrypted encryption header: with a data descriptor the CRC was not known when
// the header was made, so the high byte of the file time stands in for it.
bool HeaderMatches(uint8_t (&header)[kEncryptionHeaderSize], const std::string& password, const TDirItem& item,
                   TZipCryptKeys& keys) {
    ZipCryptInit(password, keys, header);
    uint8_t expected = (item.Flags & kFlagDataDescriptor) ? uint8_t(item.LastModTime >> 8) : uint8_t(item.Crc32 >> 24);
    return header[kEncryptionHeaderSize - 1] == expected;
}

// A raw-deflate inflater that ends itself; other tools store deflate data without a zlib header.
class TInflater {
public:
    TInflater() {
        if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    }
    ~TInflater() { inflateEnd(&m_stream); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;
    z_stream& Stream() { return m_stream; }

private:
    z_stream m_stream{};
};

}  // namespace

bool TBaseArchiver::CheckTraditionalHeader(const TDirItem& Item, const std::string& Password,
                                           TDZVVolumeNumberInfo& Volume) {
    uint8_t header[kEncryptionHeaderSize];
    if (!ReadAcrossVolumes(header, sizeof header, Volume)) return false;
    TZipCryptKeys keys;
    return HeaderMatches(header, Password, Item, keys);
}

TExtractResult TBaseArchiver::ReadTraditionalItem(TDirItem& Item, TStream& Output, uint64_t& bytesWritten,
                                                  uint32_t& crc, TDZVVolumeNumberInfo& Volume) {
    constexpr TExtractResult kDamaged = TExtractResult::Damaged;
    const bool encrypted = Item.IsEncrypted();
    const uint64_t compressed = Item.CompressedSize64();
    const uint64_t expected = Item.UncompressedSize64();
    TZipCryptKeys keys;
    if (encrypted) {
        if (compressed < kEncryptionHeaderSize) return kDamaged;
        // Each try starts from the same place; the header may lie behind a volume change.
        const int64_t start = ArchiveStream()->Position();
        const TDZVVolumeNumberInfo startVolume = Volume;
        for (bool first = true;; first = false) {
            if (!first) {
                Volume = startVolume;
                m_volumes->OpenVolume(Volume);
                ArchiveStream()->SetPosition(start);
            }
            uint8_t header[kEncryptionHeaderSize];
            if (!ReadAcrossVolumes(header, sizeof header, Volume)) return kDamaged;
            if (HeaderMatches(header, m_password, Item, keys)) break;
            bool skip = false;
            DoPassword(ToPlatformSeparators(Item.FileName), m_password, skip);
            if (skip) return TExtractResult::Skipped;
        }
    }
    const uint64_t toRead = compressed - (encrypted ? kEncryptionHeaderSize : 0);
    const bool deflated = Item.Method == kZipMethodDeflated;

    std::vector<uint8_t> input;
    std::vector<uint8_t> output;
    std::unique_ptr<TInflater> inflater;
    try {
        input.resize(size_t(std::min<uint64_t>(kChunk, toRead)));
        if (deflated) {
            inflater = std::make_unique<TInflater>();
            output.resize(size_t(std::clamp<uint64_t>(expected + 1, 4096, kFirstOutput)));
        }
    } catch (...) {
        return kDamaged;
    }

    // Hands on n bytes of plain output; more than the directory announces is damage (or a bomb).
    auto emit = [&](const uint8_t* data, size_t n) {
        if (n == 0) return true;
        if (n > expected - std::min(expected, bytesWritten)) return false;
        UpdateCRC32(data, int64_t(n), crc);
        if (Output.Write(data, n) != n) return false;
        bytesWritten += n;
        return true;
    };

    uint64_t consumed = 0;
    while (consumed < toRead) {
        // A cancel ends the item here, without an error.
        if (!ReportBlockProgress(Item.FileName, poExtract, double(consumed), double(compressed)))
            return TExtractResult::Cancelled;

        const size_t n = size_t(std::min<uint64_t>(kChunk, toRead - consumed));
        if (!ReadAcrossVolumes(input.data(), n, Volume)) return kDamaged;
        if (encrypted) ZipCryptDecode(input.data(), int64_t(n), keys);
        consumed += n;
        if (!deflated) {
            if (!emit(input.data(), n)) return kDamaged;
            continue;
        }

        z_stream& z = inflater->Stream();
        z.next_in = input.data();
        z.avail_in = uInt(n);
        size_t produced = 0;
        for (;;) {
            if (produced == output.size()) {
                // More output than the directory announces is damage (or a bomb): no room is made for it.
                if (produced > expected - std::min(expected, bytesWritten)) return kDamaged;
                if (output.size() < kMaxOutput) {
                    output.resize(output.size() + kChunk);
                } else {
                    if (!emit(output.data(), produced)) return kDamaged;
                    produced = 0;
                }
            }
            z.next_out = output.data() + produced;
            z.avail_out = uInt(output.size() - produced);
            int ret = inflate(&z, Z_NO_FLUSH);
            produced = output.size() - z.avail_out;
            if (ret == Z_STREAM_END || ret == Z_BUF_ERROR) break;  // finished, or nothing left to do
            if (ret < 0) return kDamaged;
            // Output still pending inside the inflater counts like input left over.
            if (z.avail_in == 0 && z.avail_out > 0) break;
        }
        if (!emit(output.data(), produced)) return kDamaged;
    }
    return TExtractResult::Done;
}

}  // namespace sorvel
