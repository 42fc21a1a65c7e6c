// Names and comments between their in-memory form (UTF-8, "/" separators) and their stored bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Writing a name into a ZIP-flavour archive: its UTF-8 bytes, with bit 11 when it is not plain ASCII,
// which every ZIP tool reads the same way (a code page would be read as UTF-8 or raw bytes by tools on
// other systems).
TEncodedName EncodeZipItemName(const std::string& name);

// Reading: name decryption first (when decipher is set), then the text up to the first zero byte, the
// code page (bit 11 of flags first), "\" turned into "/" and every control character into "_".
std::string DecodeItemName(std::string bytes, bool oemFileNames, uint16_t flags, bool decipher);

// Reading the name of an entry of a ZIP-flavour archive, which other tools may have made. Bit 11 means
// UTF-8; an Info-ZIP Unicode Path field (0x7075, version 1) whose CRC-32 matches the header name gives the
// name; entries made on DOS, OS/2 or Windows (host 0, 6, 10, 14) use the code page chosen by oemFileNames;
// entries made elsewhere (Unix, macOS...) carry the bytes of their file system: UTF-8 when they are valid
// UTF-8, else the bytes as they are. "\" becomes "/" and control characters "_" as for every name.
std::string DecodeZipItemName(const std::string& bytes, bool oemFileNames, uint16_t flags, uint16_t versionMadeBy,
                              const std::vector<uint8_t>& extra);
// True when an entry with this "version made by" was made on DOS, OS/2 or Windows.
bool IsDosHost(uint16_t versionMadeBy);

// Comments are stored as UTF-8; one that is not valid UTF-8 is read as code page 1252. The text ends at
// the first zero byte.
std::string DecodeComment(std::string_view bytes);
// The stored bytes of a comment cut to at most maxBytes without splitting a UTF-8 sequence.
std::string LimitUtf8(const std::string& text, size_t maxBytes);

}  // namespace sorvel
