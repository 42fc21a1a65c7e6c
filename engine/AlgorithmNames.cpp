// One table per family; both directions of each conversion read the same table.
#include "engine/AlgorithmNames.h"

#include <array>
#include <utility>

namespace sorvel {
namespace {

// Each row pairs a name with its code; Find compares whole strings, so "zip" or "ZIP " matches no
// row.
constexpr std::array<std::pair<const char*, TDZVCompressionAlgorithm>, 3> kCompression{{
    {"ZIP", caZLIB}, {"BZIP", caBZIP}, {"PPM", caPPM}}};
constexpr std::array<std::pair<const char*, TDZVCompressionLevel>, 3> kLevels{{
    {"Minimum", clFastest}, {"Normal", clNormal}, {"Maximum", clMax}}};
// Row order here only affects lookups; the alphabetical order the dialogs show is kept in a
// separate list below.
constexpr std::array<std::pair<const char*, TDZVCryptoAlgorithm>, 9> kCrypto{{
    {"Rijndael 128", caRijndael_128}, {"Rijndael 256", caRijndael_256}, {"DES Single", caDES_Single},
    {"DES Triple", caDES_Triple}, {"Blowfish", caBlowfish}, {"Twofish 128", caTwofish_128},
    {"Twofish 256", caTwofish_256}, {"Square", caSquare}, {"XChaCha20-Poly1305", caXChaCha20}}};

// A linear scan of at most nine rows; the first row whose name equals text is returned, or null
// when none does.
template <typename Table>
const typename Table::value_type* Find(const Table& table, const std::string& text) {
    for (const auto& row : table)
        if (text == row.first) return &row;
    return nullptr;
}

template <typename Table, typename Value>
Value FromText(const Table& table, const std::string& text, Value fallback) {
    const auto* row = Find(table, text);
    return row ? row->second : fallback;
}

// The first row holding the value gives its name; a value with no row, such as clNone among the
// levels, gives an empty string.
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

// Example: "None" finds no row and comes back as caRijndael_128, exactly as "Rijndael 128" does.
TDZVCryptoAlgorithm CryptoAlgorithmFromText(const std::string& text) {
    return FromText(kCrypto, text, caRijndael_128);
}
std::string CryptoAlgorithmToText(TDZVCryptoAlgorithm algorithm) { return ToText(kCrypto, algorithm); }

bool IsCompressionAlgorithmName(const std::string& text) { return Find(kCompression, text) != nullptr; }
bool IsCryptoAlgorithmName(const std::string& text) { return Find(kCrypto, text) != nullptr; }

// These lists repeat the names instead of reading the tables, so a name added to a table must be
// added here too before the dialogs offer it.
const std::vector<std::string>& CompressionAlgorithmNames() {
    static const std::vector<std::string> names{"ZIP", "BZIP", "PPM"};
    return names;
}
const std::vector<std::string>& CompressionLevelNames() {
    static const std::vector<std::string> names{"Minimum", "Normal", "Maximum"};
    return names;
}
// Built on first call and kept; the same nine names as the crypto table, in a different order.
const std::vector<std::string>& EncryptionAlgorithmNames() {
    static const std::vector<std::string> names{"Blowfish",     "DES Single", "DES Triple",  "Rijndael 128",
                                                "Rijndael 256", "Square",     "Twofish 128", "Twofish 256",
                                                "XChaCha20-Poly1305"};
    return names;
}

}  // namespace sorvel
