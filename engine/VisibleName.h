// Names and link texts as they can be shown in messages: no control character and no stray byte reaches a
// terminal.
#pragma once
#include <cstddef>
#include <string>

#include "platform/CodePage.h"

namespace sorvel {

// The length of the bidirectional control (U+061C, U+200E/F, U+202A..U+202E, U+2066..U+2069, in UTF-8) that
// starts at text[i], else 0: such a character makes a terminal or editor show the text in another order.
inline size_t BidiControlLength(const std::string& text, size_t i) {
    const auto b = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    if (b(0) == 0xD8 && b(1) == 0x9C) return 2;
    if (b(0) == 0xE2 && b(1) == 0x80 && (b(2) == 0x8E || b(2) == 0x8F || (b(2) >= 0xAA && b(2) <= 0xAE))) return 3;
    if (b(0) == 0xE2 && b(1) == 0x81 && b(2) >= 0xA6 && b(2) <= 0xA9) return 3;
    return 0;
}

// A name as it can be shown on a terminal: bidirectional controls and control characters (C0, DEL, and the C1 range as its two UTF-8
// bytes) and bytes that are not UTF-8 as "\xHH". A POSIX name may hold any of them.
inline std::string VisibleName(const std::string& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const bool utf8 = IsValidUtf8(name);
    std::string out;
    auto hex = [&out](unsigned char byte) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    };
    for (size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x20 || byte == 0x7F || (!utf8 && byte >= 0x80)) {
            hex(byte);
        } else if (const size_t bidi = utf8 ? BidiControlLength(name, i) : 0) {
            for (size_t k = 0; k < bidi; ++k) hex(static_cast<unsigned char>(name[i + k]));
            i += bidi - 1;
        } else if (byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            // U+0080..U+009F (valid UTF-8, so the next byte is at least 0x80): among them a one-byte CSI.
            hex(byte);
            hex(static_cast<unsigned char>(name[++i]));
        } else {
            out += name[i];
        }
    }
    return out;
}

}  // namespace sorvel
