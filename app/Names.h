// The names of compression algorithms, levels and encryption algorithms that the dialogs, the archive tag
// and template files show and store, with their conversions. Comparisons are exact and case-sensitive.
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
// The eight encryption names; any other text ("None" and "" included) gives caRijndael_128.
TDZVCryptoAlgorithm CryptoAlgorithmFromText(const std::string& text);
std::string CryptoAlgorithmToText(TDZVCryptoAlgorithm algorithm);

// The items of the dialogs' drop-down lists, in their order.
const std::vector<std::string>& CompressionAlgorithmNames();
const std::vector<std::string>& CompressionLevelNames();
// "Blowfish", "DES Single", "DES Triple", "Rijndael 128", "Rijndael 256", "Square", "Twofish 128",
// "Twofish 256": the dialogs list them alphabetically, not in code order.
const std::vector<std::string>& EncryptionAlgorithmNames();

}  // namespace sorvel
