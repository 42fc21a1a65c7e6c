// Names and comments between their in-memory form (UTF-8, "/" separators) and their stored bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sorvel {

struct TEncodedName {
    std::string Bytes;     // what goes into the local and central headers
    bool Utf8 = false;     // general purpose bit 11 must be set
};

// Writing: the code page first (OEM 850 or ANSI 1252 by oemFileNames, UTF-8 with bit 11 when the code
// page cannot hold the name), then name encryption when encipher is set. Throws EDZVException when the
// name cipher fails, so that a name meant to be enciphered is never written in plain text.
TEncodedName EncodeItemName(const std::string& name, bool oemFileNames, bool encipher,
                            const std::string& archiveFileName);

// Reading: name decryption first (when decipher is set), then the text up to the first zero byte, the
// code page (bit 11 of flags first), "\" turned into "/" and every control character into "_".
std::string DecodeItemName(std::string bytes, bool oemFileNames, uint16_t flags, bool decipher);

// Comments are stored as UTF-8; one that is not valid UTF-8 is read as code page 1252. The text ends at
// the first zero byte.
std::string DecodeComment(std::string_view bytes);
// The stored bytes of a comment cut to at most maxBytes without splitting a UTF-8 sequence.
std::string LimitUtf8(const std::string& text, size_t maxBytes);

}  // namespace sorvel
