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

namespace {

// The names' key never changes, so its set-up (a hash and a key schedule, more work than coding a name) is
// done once per thread instead of once per name; every call still starts from the initial chain.
TBufferCipher& NameCipher() {
    thread_local TBufferCipher cipher(caRijndael_256, NameKey());
    return cipher;
}

}  // namespace

bool EncipherName(std::string& bytes) {
    if (bytes.empty()) return true;
    return NameCipher().Encrypt(bytes.data(), int32_t(bytes.size()));
}

bool DecipherName(std::string& bytes) {
    if (bytes.empty()) return true;
    return NameCipher().Decrypt(bytes.data(), int32_t(bytes.size()));
}

}  // namespace sorvel
