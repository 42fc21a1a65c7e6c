/*
 * Turns item values into text for the list table and the JSON documents: method codes become
 * names, packed DOS date and time words become readable text, CRCs become hex, and attribute bits
 * become a five-letter mask. TerminalText is the one filter for strings taken from an archive,
 * hexing control characters so that a comment or name cannot drive the terminal.
 */
#include "cli/ItemText.h"

#include <cstdio>

#include "engine/VisibleName.h"
#include "platform/FileAttributes.h"

namespace sorvel::cli {

// Native and ZIP method codes share one switch because they do not overlap; any other code is
// shown as "#" and its number, e.g. 93 gives "#93".
std::string MethodName(uint16_t Method) {
    switch (Method) {
        case 255: return "Stored";
        case 254: return "ZIP";
        case 253: return "BZIP";
        case 252: return "PPM";
        case 0: return "Stored";
        case 8: return "Deflate";
        case 12: return "BZIP2";
        case 14: return "LZMA";
        case 99: return "AES";
        default: return "#" + std::to_string(Method);
    }
}

std::string DosDateTimeText(uint16_t Date, uint16_t Time, char Separator) {
    char text[32];
    // DOS fields: the year is 1980 plus the top seven bits of Date, the month is bits 5 to 8 and
    // the day bits 0 to 4; seconds are stored halved, so a field of 5 prints as 10. Out-of-range
    // fields are printed as they are.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u%c%02u:%02u:%02u", 1980u + (Date >> 9), (Date >> 5) & 15u,
                  Date & 31u, Separator, Time >> 11, (Time >> 5) & 63u, (Time & 31u) * 2);
    return text;
}

std::string CrcText(uint32_t Crc) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", Crc);
    return text;
}

std::string AttributesText(uint32_t Attributes) {
    std::string text = "-----";
    // Each set flag replaces its dash at a fixed place, e.g. a read-only file with the archive bit
    // gives "-R--A".
    if (Attributes & faDirectory) text[0] = 'D';
    if (Attributes & faReadOnly) text[1] = 'R';
    if (Attributes & faHidden) text[2] = 'H';
    if (Attributes & faSysFile) text[3] = 'S';
    if (Attributes & faArchive) text[4] = 'A';
    return text;
}

std::string ItemPathName(const TDZVArchiveItem& Item) {
    // No separator is added here, so the stored path has to bring its own.
    return Item.StoredPath + Item.FileName;
}

std::string TerminalText(const std::string& Text) {
    std::string out;
    out.reserve(Text.size());
    auto hex = [&out](unsigned char c) {
        char text[8];
        std::snprintf(text, sizeof text, "\\x%02x", c);
        out += text;
    };
    for (size_t i = 0; i < Text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(Text[i]);
        // C0 controls other than line feed and tab, and DEL, are single bytes and are hexed as
        // they are.
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) {
            hex(c);
        } else if (const size_t bidi = BidiControlLength(Text, i)) {
            for (size_t k = 0; k < bidi; ++k) hex(static_cast<unsigned char>(Text[i + k]));
            // The whole bidirectional sequence is hexed byte by byte; the loop's own increment
            // moves past its last byte.
            i += bidi - 1;
        } else if (c == 0xc2 && i + 1 < Text.size() && static_cast<unsigned char>(Text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(Text[i + 1]) <= 0x9f) {
            // U+0080..U+009F: C1 controls, among them the one-byte CSI some terminals obey.
            hex(c);
            // The second byte is consumed here, so a C2 9B pair comes out as "\xc2\x9b" and
            // nothing is left for the terminal to act on.
            hex(static_cast<unsigned char>(Text[++i]));
        } else {
            out += char(c);
        }
    }
    return out;
}


}  // namespace sorvel::cli
