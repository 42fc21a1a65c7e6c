// The compression method codes of ZIP items (PKWARE's application note) that this program reads or writes,
// for the codecs and the archive records alike.
#pragma once
#include <cstdint>

namespace sorvel {

constexpr uint16_t kZipMethodStored = 0;
constexpr uint16_t kZipMethodDeflated = 8;
constexpr uint16_t kZipMethodBzip2 = 12;
constexpr uint16_t kZipMethodLzma = 14;
// WinZip AES: the real method is in the item's 0x9901 field.
constexpr uint16_t kMethodAes = 99;

}  // namespace sorvel
