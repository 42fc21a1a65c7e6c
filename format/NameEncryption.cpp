#include "format/NameEncryption.h"

#include <cstdio>

#include "coding/Encryption.h"
#include "format/FormatConstants.h"

namespace sorvel {

std::string NameKey() {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%09u", unsigned(kNameKeySeed % 1000000000u));
    return digits;
}

bool NameIsEnciphered(bool nativeArchive, uint16_t versionNeeded, uint16_t flags) {
    return (flags & kFlagEncrypted) != 0 && (nativeArchive || versionNeeded == kNativeItemVersion);
}

bool EncipherName(std::string& bytes) {
    if (bytes.empty()) return true;
    return EncryptBuffer(caRijndael_256, bytes.data(), int32_t(bytes.size()), NameKey());
}

bool DecipherName(std::string& bytes) {
    if (bytes.empty()) return true;
    return DecryptBuffer(caRijndael_256, bytes.data(), int32_t(bytes.size()), NameKey());
}

}  // namespace sorvel
