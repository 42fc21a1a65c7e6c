// Names and link texts as they can be shown in messages: no control character and no stray byte reaches a
// terminal.
#pragma once
#include <string>

#include "platform/CodePage.h"

namespace sorvel {

// A name as it can be shown on a terminal: control characters (C0, DEL, and the C1 range as its two UTF-8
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
