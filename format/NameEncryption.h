// Name encryption: the stored names of encrypted items are enciphered in place, with the same length,
// under a fixed name key (not the user's password).
#pragma once
#include <cstdint>
#include <string>

namespace sorvel {

// The seed the 9-digit name key is formed from. The key is the same for every archive: archives with
// enciphered names are exchangeable only between implementations that use this value.
constexpr uint32_t kNameKeySeed = 0x1C9A7E35;

// The name key: kNameKeySeed reduced to 9 decimal digits, zero-padded.
std::string NameKey();

// Whether a stored name is enciphered: the item is encrypted (bit 0) and the archive is native or the
// item was written by this engine into a ZIP archive (version needed to extract 0x4114).
bool NameIsEnciphered(bool nativeArchive, uint16_t versionNeeded, uint16_t flags);

// Encipher/decipher the stored name bytes in place (caRijndael_256 under the name key). False when the
// cipher fails; the bytes are then unspecified.
bool EncipherName(std::string& bytes);
bool DecipherName(std::string& bytes);

}  // namespace sorvel
