// Byte surgery on native archives for the tests of damaged input: local and central headers found by
// their signatures, little-endian fields patched in place.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "format/FormatConstants.h"

namespace sorvel::clitest {

inline uint32_t Le32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}
inline uint16_t Le16(const std::string& bytes, size_t at) {
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}
inline void PutLe16(std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}
inline void PutLe32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// Offsets of every occurrence of a 32-bit signature.
inline std::vector<size_t> FindSignatures(const std::string& bytes, uint32_t signature) {
    std::vector<size_t> found;
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (Le32(bytes, i) == signature) found.push_back(i);
    return found;
}

// The local header of the item whose stored bytes contain Marker (stored without compression).
inline size_t LocalHeaderBefore(const std::string& bytes, const std::string& marker) {
    const size_t at = bytes.find(marker);
    size_t header = std::string::npos;
    for (size_t p : FindSignatures(bytes, kNativeLocalSignature))
        if (p < at) header = p;
    return header;
}

// Where the local data end: the first central header.
inline size_t DirectoryStart(const std::string& bytes) {
    return FindSignatures(bytes, kNativeCentralSignature).front();
}

// A native end record of Entries items whose directory (Size bytes) starts at Offset, without comment.
inline std::string EndRecord(uint16_t entries, uint32_t size, uint32_t offset) {
    std::string record(22, '\0');
    PutLe32(record, 0, kNativeEndSignature);
    PutLe16(record, 8, entries);
    PutLe16(record, 10, entries);
    PutLe32(record, 12, size);
    PutLe32(record, 16, offset);
    return record;
}

}  // namespace sorvel::clitest
