// One table per family; both directions of each conversion read the same table.
#include "app/Names.h"

#include <array>
#include <utility>

namespace sorvel {
namespace {

// Each table pairs the text stored as an archive tag or shown in a list with its engine value.
// FromText and ToText both scan the same table in order, so a name and its value always convert
// into each other.
constexpr std::array<std::pair<const char*, TDZVCompressionAlgorithm>, 3> kCompression{{
    {"ZIP", caZLIB}, {"BZIP", caBZIP}, {"PPM", caPPM}}};
constexpr std::array<std::pair<const char*, TDZVCompressionLevel>, 3> kLevels{{
    {"Minimum", clFastest}, {"Normal", clNormal}, {"Maximum", clMax}}};
constexpr std::array<std::pair<const char*, TDZVCryptoAlgorithm>, 8> kCrypto{{
    {"Rijndael 128", caRijndael_128}, {"Rijndael 256", caRijndael_256}, {"DES Single", caDES_Single},
    {"DES Triple", caDES_Triple}, {"Blowfish", caBlowfish}, {"Twofish 128", caTwofish_128},
    {"Twofish 256", caTwofish_256}, {"Square", caSquare}}};

// The whole text must match exactly, case included. Any text not in the table gives the fallback,
// so "zip" reads as caZLIB and "High" reads as clNormal.
template <typename Table, typename Value>
Value FromText(const Table& table, const std::string& text, Value fallback) {
    for (const auto& [name, value] : table)
        if (text == name) return value;
    return fallback;
}

// A value that is missing from the table comes back as an empty string rather than as a name.
template <typename Table, typename Value>
std::string ToText(const Table& table, Value value) {
    for (const auto& [name, v] : table)
        if (v == value) return name;
    return {};
}

}  // namespace

TDZVCompressionAlgorithm CompressionAlgorithmFromText(const std::string& text) {
    return FromText(kCompression, text, caZLIB);
}
std::string CompressionAlgorithmToText(TDZVCompressionAlgorithm algorithm) { return ToText(kCompression, algorithm); }

TDZVCompressionLevel CompressionLevelFromText(const std::string& text) { return FromText(kLevels, text, clNormal); }
std::string CompressionLevelToText(TDZVCompressionLevel level) { return ToText(kLevels, level); }

TDZVCryptoAlgorithm CryptoAlgorithmFromText(const std::string& text) {
    return FromText(kCrypto, text, caRijndael_128);
}
std::string CryptoAlgorithmToText(TDZVCryptoAlgorithm algorithm) { return ToText(kCrypto, algorithm); }

// These name lists are kept apart from the tables. The compression and level lists follow table
// order, while the encryption list is alphabetical. Every name listed converts back through its
// table.
const std::vector<std::string>& CompressionAlgorithmNames() {
    static const std::vector<std::string> names{"ZIP", "BZIP", "PPM"};
    return names;
}
const std::vector<std::string>& CompressionLevelNames() {
    static const std::vector<std::string> names{"Minimum", "Normal", "Maximum"};
    return names;
}
const std::vector<std::string>& EncryptionAlgorithmNames() {
    static const std::vector<std::string> names{"Blowfish",     "DES Single",   "DES Triple", "Rijndael 128",
                                                "Rijndael 256", "Square",       "Twofish 128", "Twofish 256"};
    return names;
}

}  // namespace sorvel
