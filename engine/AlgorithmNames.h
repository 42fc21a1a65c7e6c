// The names of compression algorithms, levels and encryption algorithms that the dialogs, the archive
// tag, template files and the command-line tool use, with their conversions. Comparisons are exact.
#pragma once
#include <string>
#include <vector>

#include "coding/Compression.h"
#include "coding/Encryption.h"

namespace sorvel {

// "ZIP", "BZIP", "PPM"; any other text gives caZLIB.
TDZVCompressionAlgorithm CompressionAlgorithmFromText(const std::string& text);
std::string CompressionAlgorithmToText(TDZVCompressionAlgorithm algorithm);
// "Minimum", "Normal", "Maximum"; any other text gives clNormal.
TDZVCompressionLevel CompressionLevelFromText(const std::string& text);
// The level's name; clNone has none and gives "".
std::string CompressionLevelToText(TDZVCompressionLevel level);
// The nine encryption names (the eight buffer ciphers and "XChaCha20-Poly1305", the protected mode); any
// other text ("None" and "" included) gives caRijndael_128.
TDZVCryptoAlgorithm CryptoAlgorithmFromText(const std::string& text);
std::string CryptoAlgorithmToText(TDZVCryptoAlgorithm algorithm);

// Whether text is one of the names exactly (the FromText conversions cannot tell a fallback apart).
bool IsCompressionAlgorithmName(const std::string& text);
bool IsCryptoAlgorithmName(const std::string& text);

// The items of the dialogs' drop-down lists, in their order.
const std::vector<std::string>& CompressionAlgorithmNames();
const std::vector<std::string>& CompressionLevelNames();
// "Blowfish", "DES Single", "DES Triple", "Rijndael 128", "Rijndael 256", "Square", "Twofish 128",
// "Twofish 256", "XChaCha20-Poly1305": the dialogs list them alphabetically, not in code order.
const std::vector<std::string>& EncryptionAlgorithmNames();

}  // namespace sorvel
