// The tag's fields are cut in order and what remains is the last one, so a comment of another program
// still yields a tag (whose names then fall back in the conversions).
#include "engine/ArchiveTag.h"

#include "engine/AlgorithmNames.h"
#include "engine/DidoZovuvora.h"

namespace sorvel {

namespace {

// "1.1" as (1, 1); false for anything that is not two decimal numbers with a dot between.
bool ParseVersion(const std::string& text, unsigned& major, unsigned& minor) {
    const auto dot = text.find('.');
    // Rejects a missing, leading or trailing dot and texts over 12 characters, so each part handed
    // to stoul below has at most 11 digits; a second dot fails the digit loop, since only the
    // first one is skipped ("1.2.3" gives false).
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size() || text.size() > 12) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != dot && (text[i] < '0' || text[i] > '9')) return false;
    major = unsigned(std::stoul(text.substr(0, dot)));
    minor = unsigned(std::stoul(text.substr(dot + 1)));
    return true;
}

bool IsLaterVersion(const std::string& version) {
    unsigned major = 0, minor = 0, ourMajor = 0, ourMinor = 0;
    ParseVersion(kArchiveTagVersion, ourMajor, ourMinor);
    // A version that does not parse counts as later, so its archive is refused for writing rather
    // than changed.
    if (!ParseVersion(version, major, minor)) return true;  // a form this release does not know
    // Minor parts compare as numbers, not text: "1.10" against our "1.2" gives minor 10 > 2, so it
    // is later.
    return major > ourMajor || (major == ourMajor && minor > ourMinor);
}

}  // namespace

std::string MakeArchiveTag(TDZVCompressionAlgorithm compression, TDZVCryptoAlgorithm crypto) {
    // Only caXChaCha20 raises the version, so an older release still writes to archives of the
    // other ciphers.
    const char* version = crypto == caXChaCha20 ? kArchiveTagVersion : kBufferCipherTagVersion;
    return std::string(kArchiveTagProduct) + ";" + version + ";" + CompressionAlgorithmToText(compression) +
           ";" + CryptoAlgorithmToText(crypto);
}

// Only the product field decides; a tag of any version or algorithm names still counts.
bool IsArchiveTag(const TArchiveTag& tag) { return tag.Product == kArchiveTagProduct; }

std::string TagWriteRefusal(const TArchiveTag& tag) {
    if (!IsArchiveTag(tag)) return std::string();
    const std::string why = "; it can be read, but not changed by this version";
    // The checks run in this order, so a later version is reported even when its algorithm names
    // are unknown too.
    if (IsLaterVersion(tag.Version))
        return "the archive was made by a later version of the program (tag version \"" + tag.Version + "\")" + why;
    if (!IsCompressionAlgorithmName(tag.CompressionName))
        return "the archive's tag names an unknown compression algorithm \"" + tag.CompressionName + "\"" + why;
    if (!IsCryptoAlgorithmName(tag.EncryptionName))
        return "the archive's tag names an unknown encryption algorithm \"" + tag.EncryptionName + "\"" + why;
    return std::string();
}

TArchiveTag ParseArchiveTag(const std::string& comment) {
    std::string rest = comment;
    auto cut = [&rest]() {
        const auto pos = rest.find(';');
        // The field stays empty and rest is kept whole, so later fields are cut from the same
        // text.
        if (pos == std::string::npos) return std::string();
        std::string field = rest.substr(0, pos);
        rest.erase(0, pos + 1);
        return field;
    };
    TArchiveTag tag;
    tag.Product = cut();
    tag.Version = cut();
    tag.CompressionName = cut();
    // Further ";" stay in the last field: "SORVEL;1.1;zlib;aes;x" gives the encryption name
    // "aes;x".
    tag.EncryptionName = rest;
    return tag;
}

void WriteArchiveTag(TDidoZovuvora& engine) {
    engine.SetArchiveComment(MakeArchiveTag(engine.CompressionAlgorithm(), engine.CryptoAlgorithm()));
}

TArchiveTag ReadArchiveTag(const TDidoZovuvora& engine) { return ParseArchiveTag(engine.ArchiveComment()); }

void ApplyArchiveTag(TDidoZovuvora& engine, const TArchiveTag& tag) {
    engine.SetCompressionAlgorithm(CompressionAlgorithmFromText(tag.CompressionName));
    engine.SetCryptoAlgorithm(CryptoAlgorithmFromText(tag.EncryptionName));
}

}  // namespace sorvel
