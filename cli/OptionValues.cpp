// The option tables. Display names come from the engine's name tables, so the tool accepts exactly what
// the desktop program shows.
#include "cli/OptionValues.h"

#include <array>
#include <cctype>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "cli/CliOptions.h"
#include "cli/ExitCodes.h"
#include "engine/AlgorithmNames.h"
#include "platform/TextCase.h"

namespace sorvel::cli {

namespace {

// Matching ignores case: the input is lowered and compared with the table's names, which are all
// lower case; the first equal name wins.
template <typename Value, size_t N>
std::optional<Value> Lookup(const std::array<std::pair<const char*, Value>, N>& table, const std::string& text) {
    const std::string key = AsciiLowerCase(text);
    for (const auto& [name, value] : table)
        if (key == name) return value;
    return std::nullopt;
}

template <typename Value, size_t N>
std::string Choices(const std::array<std::pair<const char*, Value>, N>& table) {
    std::string out;
    for (const auto& [name, value] : table) {
        (void)value;
        if (!out.empty()) out += "|";
        out += name;
    }
    return out;
}

template <typename Value, size_t N>
std::string NameOf(const std::array<std::pair<const char*, Value>, N>& table, Value value) {
    for (const auto& [name, v] : table)
        if (v == value) return name;
    return {};
}

template <typename Value, size_t N>
Value Parse(const std::array<std::pair<const char*, Value>, N>& table, const std::string& text,
            const std::string& option) {
    if (auto value = Lookup(table, text)) return *value;
    throw UsageError(option + ": '" + text + "' is not one of " + Choices(table));
}

constexpr std::array<std::pair<const char*, TDZVCompressionAlgorithm>, 3> kMethods{{
    {"zip", caZLIB}, {"bzip", caBZIP}, {"ppm", caPPM}}};
constexpr std::array<std::pair<const char*, TDZVCryptoAlgorithm>, 9> kEncryptions{{
    {"rijndael-128", caRijndael_128}, {"rijndael-256", caRijndael_256}, {"des", caDES_Single},
    {"3des", caDES_Triple}, {"blowfish", caBlowfish}, {"twofish-128", caTwofish_128},
    {"twofish-256", caTwofish_256}, {"square", caSquare}, {"xchacha20", caXChaCha20}}};
constexpr std::array<std::pair<const char*, TDZVOverwriteMode>, 5> kOverwrite{{
    {"always", omAlways}, {"never", omNever}, {"newer", omIfNewer}, {"older", omIfOlder}, {"prompt", omPrompt}}};
constexpr std::array<std::pair<const char*, TDZVStorePathMode>, 3> kStorePath{{
    {"none", spNoPath}, {"relative", spRelativePath}, {"full", spFullPath}}};
constexpr std::array<std::pair<const char*, TDZVZip64Mode>, 3> kZip64{{
    {"auto", zmAuto}, {"always", zmAlways}, {"never", zmDisabled}}};
// --naming takes "advanced" or "classic", which become true and false.
constexpr std::array<std::pair<const char*, bool>, 2> kNaming{{{"advanced", true}, {"classic", false}}};

// Smallest volume size accepted, in bytes (64 KiB).
constexpr int64_t kMinVolumeSize = 65536;

}  // namespace

TArgon2Params KeyCostOf(const TCliOptions& options) {
    // Starts from the default key-derivation cost and replaces only the passes and memory that
    // were given, taking their values as they come.
    TArgon2Params cost = kArgon2Defaults;
    if (options.KdfPasses) cost.Passes = *options.KdfPasses;
    if (options.KdfMemory) cost.MemoryKiB = *options.KdfMemory;
    return cost;
}

TDZVCompressionAlgorithm ParseMethod(const std::string& text) {
    // The short names are tried first; then any engine display name is accepted ignoring case,
    // though the error lists only the short names.
    if (auto value = Lookup(kMethods, text)) return *value;
    for (const std::string& name : CompressionAlgorithmNames())
        if (AsciiLowerCase(name) == AsciiLowerCase(text)) return CompressionAlgorithmFromText(name);
    throw UsageError("--method: '" + text + "' is not one of " + Choices(kMethods));
}

TDZVCryptoAlgorithm ParseEncryption(const std::string& text) {
    // Same order as for methods: short names first, then the engine's display names ignoring case.
    if (auto value = Lookup(kEncryptions, text)) return *value;
    for (const std::string& name : EncryptionAlgorithmNames())
        if (AsciiLowerCase(name) == AsciiLowerCase(text)) return CryptoAlgorithmFromText(name);
    throw UsageError("--encryption: '" + text + "' is not one of " + Choices(kEncryptions));
}

TDZVOverwriteMode ParseOverwrite(const std::string& text) { return Parse(kOverwrite, text, "--overwrite"); }
TDZVStorePathMode ParseStorePath(const std::string& text) { return Parse(kStorePath, text, "--store-path"); }
TDZVZip64Mode ParseZip64(const std::string& text) { return Parse(kZip64, text, "--zip64"); }
bool ParseAdvancedNaming(const std::string& text) { return Parse(kNaming, text, "--naming"); }

int64_t ParseVolumeSize(const std::string& text, const std::string& option) {
    const auto bad = [&]() {
        return UsageError(option + ": '" + text + "' is not a size such as 65536, 640k, 100m or 2g (at least 64k)");
    };
    size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    // At most 15 digits keeps the number below 10^15, so std::stoll cannot overflow.
    if (digits == 0 || digits > 15) throw bad();
    int64_t value = std::stoll(text.substr(0, digits));
    const std::string suffix = AsciiLowerCase(text.substr(digits));
    int shift = 0;
    // The suffix ignores case: k, m or g, with or without b, shift by 10, 20 or 30 bits; no suffix
    // or "b" means bytes, and anything else is rejected.
    if (suffix == "k" || suffix == "kb") shift = 10;
    else if (suffix == "m" || suffix == "mb") shift = 20;
    else if (suffix == "g" || suffix == "gb") shift = 30;
    else if (!suffix.empty() && suffix != "b") throw bad();
    // Checked before the shift, so shifting can never overflow int64_t.
    if (value > (std::numeric_limits<int64_t>::max() >> shift)) throw bad();
    value <<= shift;
    // The minimum applies after the suffix: "640k" is 640 << 10 = 655360 and passes, "64k" is
    // exactly 65536, while "1000" is rejected.
    if (value < kMinVolumeSize) throw bad();
    return value;
}

// Gives the short option name, or an empty string for an algorithm that has no entry in the table.
std::string MethodOptionName(TDZVCompressionAlgorithm algorithm) { return NameOf(kMethods, algorithm); }
std::string EncryptionOptionName(TDZVCryptoAlgorithm algorithm) { return NameOf(kEncryptions, algorithm); }

}  // namespace sorvel::cli
