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

// The code page of stored names (ANSI 1252, or OEM 850 by the engine's OEMFileNames), and whether a
// name is enciphered.
enum class TNameCodePage { Ansi, Oem };
enum class TNameCipher { Plain, Enciphered };

// Writing: the code page first (UTF-8 with bit 11 when the code page cannot hold the name), then name
// encryption when enciphered. Throws EDZVException when the name cipher fails, so that a name meant to
// be enciphered is never written in plain text.
TEncodedName EncodeItemName(const std::string& name, TNameCodePage codePage, TNameCipher cipher,
                            const std::string& archiveFileName);
// The code page of OEMFileNames, and the cipher of NameIsEnciphered.
inline TNameCodePage NameCodePage(bool oemFileNames) { return oemFileNames ? TNameCodePage::Oem : TNameCodePage::Ansi; }
inline TNameCipher NameCipher(bool enciphered) { return enciphered ? TNameCipher::Enciphered : TNameCipher::Plain; }

// Reading: name decryption first (when decipher is set), then the text up to the first zero byte, the
// code page (bit 11 of flags first), "\" turned into "/" and every control character into "_".
std::string DecodeItemName(std::string bytes, bool oemFileNames, uint16_t flags, bool decipher);

// Comments are stored as UTF-8; one that is not valid UTF-8 is read as code page 1252. The text ends at
// the first zero byte.
std::string DecodeComment(std::string_view bytes);
// The stored bytes of a comment cut to at most maxBytes without splitting a UTF-8 sequence.
std::string LimitUtf8(const std::string& text, size_t maxBytes);

}  // namespace sorvel
