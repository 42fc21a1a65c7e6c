// Decoders of the compression methods that ZIP entries of other tools use: stored (0), deflated (8),
// bzip2 (12) and LZMA (14); the encoder of the one method written (8); and the names of the methods that
// are not read, for messages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coding/ZipMethodCodes.h"

namespace sorvel {

// Receives a piece of plain output; false stops decoding (the output is refused).
using TZipEmit = std::function<bool(const uint8_t* Data, size_t Size)>;

class TZipDecoder {
public:
    virtual ~TZipDecoder() = default;
    // Decodes the next Size stored bytes, handing the output on in pieces of at most a few MiB (a small
    // input that expands a thousandfold never sits in memory as a whole). False for damaged data or when
    // Emit refuses; input after the end of the compressed stream is ignored.
    virtual bool Decode(const uint8_t* Data, size_t Size, const TZipEmit& Emit) = 0;
    // The same for the whole of an item's stored data in one call (no Decode before or after it): a decoder
    // may then take a faster way.
    virtual bool DecodeWhole(const uint8_t* Data, size_t Size, const TZipEmit& Emit) {
        return Decode(Data, Size, Emit);
    }
};

class TZipEncoder {
public:
    virtual ~TZipEncoder() = default;
    // Compresses Size bytes (Finish: the last of them) and hands every produced piece to Emit. False for a
    // codec failure or when Emit refuses.
    virtual bool Encode(const uint8_t* Data, size_t Size, bool Finish, const TZipEmit& Emit) = 0;
};

// Method 8 at Level (1..9), raw deflate through zlib (ZipDeflate.cpp); nullptr when it cannot be set up.
std::unique_ptr<TZipEncoder> MakeZipDeflater(int Level);
// Method 8 at Level (1..9) for Size bytes held whole, into Out (resized to the stream). False when the coder
// cannot be set up; throws std::bad_alloc when memory runs out.
bool ZipDeflateWhole(int Level, const uint8_t* Data, size_t Size, std::vector<uint8_t>& Out);

// The decoder of Method, nullptr when this program does not read it. PlainSize, the size the directory
// announces, bounds what a decoder sets aside (an LZMA dictionary larger than the data is never needed).
std::unique_ptr<TZipDecoder> MakeZipDecoder(uint16_t Method, uint64_t PlainSize);
bool IsReadableZipMethod(uint16_t Method);
// "9 (Deflate64)", or the bare number for a method without a known name.
std::string ZipMethodDescription(uint16_t Method);
// "Deflate", "LZMA"; "method 77" for a method without a known name.
std::string ZipMethodName(uint16_t Method);

// The codec files' factories (ZipInflate.cpp, ZipBzip2.cpp, ZipLzma.cpp).
std::unique_ptr<TZipDecoder> MakeZipInflater(uint64_t PlainSize);
std::unique_ptr<TZipDecoder> MakeZipBzip2Decoder();
std::unique_ptr<TZipDecoder> MakeZipLzmaDecoder(uint64_t PlainSize);

}  // namespace sorvel
