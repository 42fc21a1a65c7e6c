// How item values are written for people and scripts: method names, local date-times, CRCs, attributes.
#pragma once
#include <cstdint>
#include <string>

#include "format/ArchiveItem.h"

namespace sorvel::cli {

// "ZIP", "BZIP", "PPM" or "Stored" for native items (method codes 254, 253, 252, 255), "Stored" and
// "Deflate" for ZIP items (0, 8), otherwise "#" and the code.
std::string MethodName(uint16_t Method);
// The DOS date and time as stored (local time): "YYYY-MM-DD" + Separator + "HH:MM:SS".
std::string DosDateTimeText(uint16_t Date, uint16_t Time, char Separator = 'T');
// Eight lower-case hexadecimal digits.
std::string CrcText(uint32_t Crc);
// "DRHSA" with "-" for each attribute that is not set (directory, read-only, hidden, system, archive).
std::string AttributesText(uint32_t Attributes);
// The stored name with "/" separators: path and name of the item record.
std::string ItemPathName(const TDZVArchiveItem& Item);
// Text taken from an archive made safe for a terminal: every control character (C0 but line feed and tab,
// DEL, and the C1 range) becomes "\xHH" (C1 as its UTF-8 bytes), so that no escape sequence in a comment
// reaches the terminal.
std::string TerminalText(const std::string& Text);

}  // namespace sorvel::cli
