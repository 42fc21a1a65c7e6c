#include "format/ItemText.h"

#include <algorithm>

#include "format/Errors.h"
#include "format/FormatConstants.h"
#include "format/NameEncryption.h"
#include "format/StoredNames.h"
#include "coding/Crc32.h"
#include "platform/ByteOrder.h"
#include "platform/CodePage.h"

namespace sorvel {

namespace {

// Raised when the name cipher refuses to work: there is no dedicated message for it, and writing the
// name in plain text instead would leak what the user asked to hide.

std::string UpToZero(std::string_view bytes) {
    size_t zero = bytes.find('\0');
    return std::string(bytes.substr(0, zero));
}

// Control characters (C0, DEL and the C1 range) become "_": a name read from a file is shown, compared and
// used as a path, and none of those may be steered by bytes a terminal or a file system treats specially.
// The input is valid UTF-8 (the code-page conversion guarantees it).
std::string CleanControlCharacters(std::string name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = uint8_t(name[i]);
        if (c < 0x20 || c == 0x7F) {
            out += '_';
        } else if (c == 0xC2 && i + 1 < name.size() && uint8_t(name[i + 1]) >= 0x80 && uint8_t(name[i + 1]) <= 0x9F) {
            out += '_';
            ++i;
        } else {
            out += char(c);
        }
    }
    return out;
}

}  // namespace

TEncodedName EncodeItemName(const std::string& name, TNameCodePage codePage, TNameCipher cipher,
                            const std::string& archiveFileName) {
    TStoredNameBytes stored = ToStoredCodePage(name, codePage == TNameCodePage::Oem);
    TEncodedName out{std::move(stored.Bytes), stored.Utf8};
    if (cipher == TNameCipher::Enciphered && !EncipherName(out.Bytes))
        throw EDZVException(TNativeError::NameCipherFailed, archiveFileName);
    return out;
}

TEncodedName EncodeZipItemName(const std::string& name) {
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return uint8_t(c) < 0x80; });
    return TEncodedName{name, !ascii && IsValidUtf8(name)};
}

std::string DecodeItemName(std::string bytes, bool oemFileNames, uint16_t flags, bool decipher) {
    // A failing cipher leaves the name as it was stored: the item stays listable, only its name is wrong.
    if (decipher) {
        std::string plain = bytes;
        if (DecipherName(plain)) bytes = std::move(plain);
    }
    std::string name = FromStoredCodePage(UpToZero(bytes), oemFileNames, (flags & kFlagUtf8Name) != 0);
    std::replace(name.begin(), name.end(), '\\', '/');
    return CleanControlCharacters(std::move(name));
}

bool IsDosHost(uint16_t versionMadeBy) {
    const unsigned host = versionMadeBy >> 8;
    return host == 0 || host == 6 || host == 10 || host == 14;
}

namespace {



// The name an Info-ZIP Unicode Path field gives: version 1, the CRC-32 of the header name, then the
// UTF-8 name. A field made for another header name (the name was changed by a tool that did not know
// the field) is ignored, as is one whose name is not UTF-8.
bool UnicodePathName(const std::string& headerName, const std::vector<uint8_t>& extra, std::string& name) {
    size_t pos = 0;
    while (extra.size() - pos >= 4) {
        const uint16_t id = LoadLE16(extra.data() + pos);
        const size_t size = std::min<size_t>(LoadLE16(extra.data() + pos + 2), extra.size() - pos - 4);
        const uint8_t* data = extra.data() + pos + 4;
        pos += 4 + size;
        if (id != kUnicodePathExtraID || size < 5 || data[0] != 1) continue;
        const uint32_t crc = ~CalcCRC32(0xFFFFFFFFu, headerName.data(), int64_t(headerName.size()));
        if (crc != LoadLE32(data + 1)) continue;
        std::string candidate(reinterpret_cast<const char*>(data + 5), size - 5);
        if (!IsValidUtf8(candidate)) continue;
        name = std::move(candidate);
        return true;
    }
    return false;
}

}  // namespace

std::string DecodeZipItemName(const std::string& bytes, bool oemFileNames, uint16_t flags, uint16_t versionMadeBy,
                              const std::vector<uint8_t>& extra) {
    std::string name;
    if (!UnicodePathName(bytes, extra, name)) {
        const std::string stored = UpToZero(bytes);
        if ((flags & kFlagUtf8Name) != 0 || IsDosHost(versionMadeBy))
            name = FromStoredCodePage(stored, oemFileNames, (flags & kFlagUtf8Name) != 0);
        else
            name = stored;  // the file system's own bytes: UTF-8 or not, they name the same file here
    }
    name = UpToZero(name);
    std::replace(name.begin(), name.end(), '\\', '/');
    return CleanControlCharacters(std::move(name));
}

std::string DecodeComment(std::string_view bytes) {
    return CommentFromStored(UpToZero(bytes));
}

std::string LimitUtf8(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t cut = maxBytes;
    // Step back over continuation bytes so that no character is split.
    while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

}  // namespace sorvel
