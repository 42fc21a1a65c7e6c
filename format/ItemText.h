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
    bool Raw = false;      // kFlagRawName must be set (native items): the bytes of a name that is not UTF-8
};

// Where a stored name was made. On DOS and Windows "\" separates directories and no name holds a control
// character; on a POSIX system every byte but "/" and NUL belongs to the name.
enum class TNameHost { Dos, Posix };

// What reading had to change in a stored name to make it a name of this system (bits); kNameKept when
// the name is given back as it was stored.
enum TNameChange : uint8_t {
    kNameKept = 0,
    kNameCutAtZero = 1,           // the stored name holds a zero byte: it ends there
    kNameControlsReplaced = 2,    // control characters of a DOS/Windows name became "_"
};
// The change as words for a warning ("" for kNameKept).
std::string NameChangeText(uint8_t changes);

// The code page of stored names (ANSI 1252, or OEM 850 by the engine's OEMFileNames), and whether a
// name is enciphered.
enum class TNameCodePage { Ansi, Oem };
enum class TNameCipher { Plain, Enciphered };

// Writing: the code page first (UTF-8 with bit 11 when the code page cannot hold the name; the bytes as
// they are with Raw when the name is not UTF-8), then name encryption when enciphered. Throws
// EDZVException when the name cipher fails, so that a name meant to be enciphered is never written in
// plain text. A valid UTF-8 name keeps the stored form of earlier versions whatever it holds, so that the
// central header written anew for an unchanged item matches its old local header.
TEncodedName EncodeItemName(const std::string& name, TNameCodePage codePage, TNameCipher cipher,
                            const std::string& archiveFileName);
// The code page of OEMFileNames, and the cipher of NameIsEnciphered.
inline TNameCodePage NameCodePage(bool oemFileNames) { return oemFileNames ? TNameCodePage::Oem : TNameCodePage::Ansi; }
inline TNameCipher NameCipher(bool enciphered) { return enciphered ? TNameCipher::Enciphered : TNameCipher::Plain; }

// Writing a name into a ZIP-flavour archive: its UTF-8 bytes, with bit 11 when it is not plain ASCII,
// which every ZIP tool reads the same way (a code page would be read as UTF-8 or raw bytes by tools on
// other systems).
TEncodedName EncodeZipItemName(const std::string& name);

// Reading: name decryption first (when decipher is set), then the text up to the first zero byte, then
// kFlagRawName (the bytes as they are), bit 11 (UTF-8) or the code page. A name made on DOS/Windows has
// "\" turned into "/" and every control character into "_"; a POSIX name keeps both. What had to be
// changed is added to *changes.
std::string DecodeItemName(std::string bytes, bool oemFileNames, uint16_t flags, bool decipher,
                           TNameHost host = TNameHost::Dos, uint8_t* changes = nullptr);
// The host of a native item: POSIX when it carries a POSIX mode or a raw name.
TNameHost NativeItemHost(uint32_t externalAttributes, uint16_t flags);

// Reading the name of an entry of a ZIP-flavour archive, which other tools may have made. Bit 11 means
// UTF-8; an Info-ZIP Unicode Path field (0x7075, version 1) whose CRC-32 matches the header name gives the
// name; entries made on DOS, OS/2 or Windows (host 0, 6, 10, 14) use the code page chosen by oemFileNames;
// entries made elsewhere (Unix, macOS...) carry the bytes of their file system: UTF-8 when they are valid
// UTF-8, else the bytes as they are. A DOS name whose bytes the code page does not define is kept as its
// bytes. "\" and control characters follow the host as in DecodeItemName.
std::string DecodeZipItemName(const std::string& bytes, bool oemFileNames, uint16_t flags, uint16_t versionMadeBy,
                              const std::vector<uint8_t>& extra, uint8_t* changes = nullptr);
// True when an entry with this "version made by" was made on DOS, OS/2 or Windows.
bool IsDosHost(uint16_t versionMadeBy);
// The name that reading gives back for an item about to be written with this name and these attributes
// (ZIP items are written as made on Unix): differs from name when the archive cannot keep it.
std::string NameAsReadBack(const std::string& name, bool nativeArchive, bool oemFileNames,
                           uint32_t externalAttributes);

// Comments are stored as UTF-8; one that is not valid UTF-8 is read as code page 1252. The text ends at
// the first zero byte.
std::string DecodeComment(std::string_view bytes);
// The stored bytes of a comment cut to at most maxBytes without splitting a UTF-8 sequence.
std::string LimitUtf8(const std::string& text, size_t maxBytes);

}  // namespace sorvel
