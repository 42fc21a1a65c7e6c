// The option texts and the engine values they stand for. Each conversion throws a usage error that names
// the option and the accepted values.
#pragma once
#include <cstdint>
#include <string>

#include "coding/protect/Argon2Key.h"
#include "format/Types.h"

namespace sorvel::cli {

// zip|bzip|ppm, or the application's names "ZIP", "BZIP", "PPM"; any letter case.
TDZVCompressionAlgorithm ParseMethod(const std::string& text);
// rijndael-128|rijndael-256|des|3des|blowfish|twofish-128|twofish-256|square, or the application's names
// ("Rijndael 256", "DES Triple", ...); any letter case.
TDZVCryptoAlgorithm ParseEncryption(const std::string& text);
// always|never|newer|older|prompt.
TDZVOverwriteMode ParseOverwrite(const std::string& text);
// none|relative|full.
TDZVStorePathMode ParseStorePath(const std::string& text);
// auto|always|never.
TDZVZip64Mode ParseZip64(const std::string& text);
// advanced|classic: true for advanced (arc_001.kvx), false for classic (arc.F01).
bool ParseAdvancedNaming(const std::string& text);
// A byte count with an optional k, m or g suffix (1024-based), at least 64k: volumes smaller than that
// cannot hold a useful share of an archive.
int64_t ParseVolumeSize(const std::string& text, const std::string& option);

struct TCliOptions;
// The protected mode's Argon2id cost from --kdf-passes and --kdf-memory, the defaults where not given.
TArgon2Params KeyCostOf(const TCliOptions& options);

// The short option name of an algorithm, as --help lists it.
std::string MethodOptionName(TDZVCompressionAlgorithm algorithm);
std::string EncryptionOptionName(TDZVCryptoAlgorithm algorithm);

}  // namespace sorvel::cli
