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

// A name made on DOS or Windows cannot hold control characters (C0, DEL and the C1 range): in a name read
// from such an archive they become "_" and the change is reported. A POSIX name may hold every byte but
// "/" and NUL, and keeps them (what shows a name on a terminal escapes them).
std::string CleanControlCharacters(std::string name, uint8_t& changes) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = uint8_t(name[i]);
        if (c < 0x20 || c == 0x7F) {
            out += '_';
            changes |= kNameControlsReplaced;
        } else if (c == 0xC2 && i + 1 < name.size() && uint8_t(name[i + 1]) >= 0x80 && uint8_t(name[i + 1]) <= 0x9F) {
            out += '_';
            changes |= kNameControlsReplaced;
            ++i;
        } else {
            out += char(c);
        }
    }
    return out;
}

// The last step of every name: the host's separator and characters, and what was changed.
std::string FinishName(std::string name, TNameHost host, uint8_t changes, uint8_t* reported) {
    if (host == TNameHost::Dos) {
        std::replace(name.begin(), name.end(), '\\', '/');
        name = CleanControlCharacters(std::move(name), changes);
    }
    if (reported) *reported |= changes;
    return name;
}

// The text up to the first zero byte; a zero byte inside the name is a change.
std::string CutAtZero(std::string_view bytes, uint8_t& changes) {
    const size_t zero = bytes.find('\0');
    if (zero != std::string_view::npos) changes |= kNameCutAtZero;
    return std::string(bytes.substr(0, zero));
}

}  // namespace

TEncodedName EncodeItemName(const std::string& name, TNameCodePage codePage, TNameCipher cipher,
                            const std::string& archiveFileName) {
    TStoredNameBytes stored = ToStoredCodePage(name, codePage == TNameCodePage::Oem);
    TEncodedName out{std::move(stored.Bytes), stored.Utf8, !IsValidUtf8(name)};
    if (cipher == TNameCipher::Enciphered && !EncipherName(out.Bytes))
        throw EDZVException(TNativeError::NameCipherFailed, archiveFileName);
    return out;
}

TEncodedName EncodeZipItemName(const std::string& name) {
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return uint8_t(c) < 0x80; });
    return TEncodedName{name, !ascii && IsValidUtf8(name)};
}

std::string NameChangeText(uint8_t changes) {
    std::string text;
    if (changes & kNameCutAtZero) text = "the stored name ends at a zero byte";
    if (changes & kNameControlsReplaced) {
        if (!text.empty()) text += "; ";
        text += "its control characters, which its system cannot hold, became \"_\"";
    }
    return text;
}

TNameHost NativeItemHost(uint32_t externalAttributes, uint16_t flags) {
    return (externalAttributes >> 16) != 0 || (flags & kFlagRawName) != 0 ? TNameHost::Posix : TNameHost::Dos;
}

std::string DecodeItemName(std::string bytes, bool oemFileNames, uint16_t flags, bool decipher, TNameHost host,
                           uint8_t* changes) {
    // A failing cipher leaves the name as it was stored: the item stays listable, only its name is wrong.
    if (decipher) {
        std::string plain = bytes;
        if (DecipherName(plain)) bytes = std::move(plain);
    }
    uint8_t found = kNameKept;
    std::string name = CutAtZero(bytes, found);
    // Raw bytes are a POSIX name whatever the attributes say.
    if ((flags & kFlagRawName) != 0) return FinishName(std::move(name), TNameHost::Posix, found, changes);
    name = FromStoredCodePage(name, oemFileNames, (flags & kFlagUtf8Name) != 0);
    return FinishName(std::move(name), host, found, changes);
}

std::string NameAsReadBack(const std::string& name, bool nativeArchive, bool oemFileNames,
                           uint32_t externalAttributes) {
    if (nativeArchive) {
        const TEncodedName stored = EncodeItemName(name, NameCodePage(oemFileNames), TNameCipher::Plain, "");
        const uint16_t flags = uint16_t((stored.Utf8 ? kFlagUtf8Name : 0) | (stored.Raw ? kFlagRawName : 0));
        return DecodeItemName(stored.Bytes, oemFileNames, flags, false, NativeItemHost(externalAttributes, flags));
    }
    const TEncodedName stored = EncodeZipItemName(name);
    return DecodeZipItemName(stored.Bytes, oemFileNames, stored.Utf8 ? kFlagUtf8Name : 0,
                             uint16_t(kZipHostUnix << 8 | kZipItemVersion), {});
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
                              const std::vector<uint8_t>& extra, uint8_t* changes) {
    const TNameHost host = IsDosHost(versionMadeBy) ? TNameHost::Dos : TNameHost::Posix;
    const bool utf8 = (flags & kFlagUtf8Name) != 0;
    uint8_t found = kNameKept;
    std::string name;
    if (UnicodePathName(bytes, extra, name)) {
        name = CutAtZero(name, found);
    } else {
        const std::string stored = CutAtZero(bytes, found);
        const TCodePage codePage = oemFileNames ? TCodePage::Oem850 : TCodePage::Ansi1252;
        if (utf8 ? IsValidUtf8(stored) : host == TNameHost::Dos && CodePageDefines(stored, codePage))
            name = FromStoredCodePage(stored, oemFileNames, utf8);
        else
            name = stored;  // the file system's own bytes: UTF-8 or not, they name the same file here
    }
    return FinishName(std::move(name), host, found, changes);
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
