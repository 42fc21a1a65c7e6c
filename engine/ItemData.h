// Native item data: the 50-byte item data header followed by length-prefixed blocks, each an independent
// codec stream and cipher run. Kept apart from the engine object so that reading, checking, coding and
// writing a block stay separable steps.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coding/Compression.h"
#include "coding/protect/ArchiveKeys.h"
#include "format/ItemDataHeader.h"
#include "platform/Stream.h"

namespace sorvel {

constexpr uint32_t kMaxItemBlockSize = 0x180000;

// The protected mode's keys of one item: the archive's keys and the item's identifier. Without Keys an
// item of that mode can be neither written nor read.
struct TItemProtection {
    std::shared_ptr<const TArchiveKeys> Keys;
    TItemId Id{};
};

// What an item is written with (the ZIP kind reads Mode as its deflate level and a password as AES-256).
struct TItemCoding {
    uint8_t Algorithm = 0;  // TDZVCompressionAlgorithm
    uint8_t Mode = 0;       // 0 = blocks stored as they are
    uint8_t Crypto = 0;     // TDZVCryptoAlgorithm, used when Password is not empty
    std::string Password;
    TItemProtection Protection{};  // for Crypto caXChaCha20
};

// A fresh password check: 16 random bytes (from the system's secure source), their CRC, then encrypted.
// False when the cipher fails.
bool MakePasswordCheck(TItemDataHeader& header, uint8_t crypto, const std::string& password);
// True when password decrypts the header's check block to bytes with the stored CRC.
bool PasswordMatches(const TItemDataHeader& header, const std::string& password);

// One block of the buffer ciphers, plain -> stored (compress when mode > 0, then encrypt). False on a codec
// or cipher failure. stored is reused across blocks.
bool EncodeBlock(const TItemCoding& coding, const uint8_t* plain, uint32_t size, std::vector<uint8_t>& stored);
// One block of the buffer ciphers, stored -> plain with exactly expected bytes; stored is modified in place.
bool DecodeBlock(const TItemDataHeader& header, const std::string& password, std::vector<uint8_t>& stored,
                 uint32_t expected, std::vector<uint8_t>& plain);

// The engine's side of one item: progress before each block (false = cancelled) and the password retry
// (false = skip the item).
struct TItemDataEvents {
    std::function<bool(double bytesDone, double bytesTotal)> BeforeBlock;
    std::function<bool(std::string& password)> AskPassword;
};

struct TItemWriteResult {
    uint64_t SourceSize = 0;    // the source's size when writing began
    uint64_t BytesRead = 0;     // plain bytes taken from the source
    uint64_t BytesWritten = 0;  // item data bytes, header included
    uint32_t Crc = 0;           // standard CRC-32 of what was read
    bool Cancelled = false;
};

// The worker threads an item's blocks may use: 0 = one per core, 1 = none (everything on the caller's
// thread). Items of one block, and blocks that are only copied, never use workers; an item never uses more
// than 64.
unsigned ResolveThreads(uint32_t threads);

// Writes the item data of source (from position 0 to its size) at dest's position. Never throws for codec
// failures: a shortfall shows as BytesRead < source size. Stream exceptions propagate.
// With threads > 1, workers compress and encrypt while this thread reads the source, raises the events
// (before each block is read, as with one thread) and writes the frames in order; the bytes written are
// those of threads = 1, with at most two blocks per worker held at a time.
// What the caller keeps from item to item on its own thread: codec state and the buffers of one block, so
// that many small items do not each set up a codec and allocate their buffers.
struct TItemWorkspace {
    TCodecContext Codecs;
    std::vector<uint8_t> Plain;
    std::vector<uint8_t> Stored;
    // The codec state of the other block workers of an item of several blocks (the first one works with
    // Codecs), so that the next such item does not set up and fault in its codecs' memory again.
    std::vector<std::unique_ptr<TCodecContext>> WorkerCodecs;
};

// workspace: the caller's, kept from item to item (nullptr: the item gets its own).
TItemWriteResult WriteItemData(TStream& source, TStream& dest, const TItemCoding& coding, const TItemDataEvents& events,
                               unsigned threads = 1, TItemWorkspace* workspace = nullptr);

// Reads exactly n bytes of the item's stored data, switching volumes as needed; false when they cannot be had.
using TStoredReader = std::function<bool(void* buffer, size_t n)>;

struct TItemReadResult {
    bool Ok = false;           // decoded completely (or stopped by cancel/skip, see the flags)
    uint64_t BytesWritten = 0;
    uint32_t Crc = 0;          // standard CRC-32 of what was written
    bool Skipped = false;
    bool Cancelled = false;
};

// A kind's own decoding of an item's storedSize bytes (read through read) on an extraction worker
// (TExtractPrefetch), for kinds whose data are not native blocks. False leaves the item to its turn, where
// whatever is amiss (a wrong password, damage) is dealt with as ever; true gives the result to replay.
using TAheadDecode = std::function<bool(const TStoredReader& read, uint64_t storedSize, uint64_t plainSize,
                                        const std::string& password, TStream& output, const TItemDataEvents& events,
                                        TItemReadResult& result)>;

// Reads native item data through read, writes the plain bytes to output. compressedSize and plainSize are the
// directory's values (64-bit); password may be replaced through events.AskPassword. The header and every
// frame are checked against the directory's sizes before anything is allocated from them.
// With threads > 1, workers decrypt and decompress while this thread reads the frames, raises the events
// and writes the plain bytes in order; the output is that of threads = 1.
// An item of the protected mode is read with protection (nothing: it fails); each block is verified before
// its bytes are written, and a block that does not verify ends the item as not Ok.
TItemReadResult ReadNativeItemData(const TStoredReader& read, uint64_t compressedSize, uint64_t plainSize,
                                   std::string& password, TStream& output, const TItemDataEvents& events,
                                   unsigned threads = 1, TItemWorkspace* workspace = nullptr,
                                   const TItemProtection* protection = nullptr);

}  // namespace sorvel
