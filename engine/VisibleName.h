// Names and link texts as they can be shown in messages: no control character and no stray byte reaches a
// terminal.
#pragma once
#include <string>

#include "platform/CodePage.h"

namespace sorvel {

// A name as it can be shown on a terminal: control characters and bytes that are not UTF-8 as "\xHH".
inline std::string VisibleName(const std::string& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const bool utf8 = IsValidUtf8(name);
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || (!utf8 && byte >= 0x80)) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace sorvel
