/*
 * Reads a block of bytes from a stream and refuses before allocating when the stream holds fewer
 * bytes than asked for.
 */
#include "format/ByteIO.h"

namespace sorvel {

std::vector<uint8_t> ReadStreamBytes(TStream& stream, size_t n) {
    int64_t left = stream.Size() - stream.Position();
    if (left < 0 || uint64_t(left) < n) throw EStreamError("Stream read error");
    std::vector<uint8_t> bytes(n);
    stream.ReadBuffer(bytes.data(), n);
    return bytes;
}

}  // namespace sorvel
