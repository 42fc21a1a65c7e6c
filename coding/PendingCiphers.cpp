// Temporary: lets the libraries link until the ciphers land. Deleted by the cipher change.
#include "coding/Encryption.h"

namespace sorvel {
bool EncryptBuffer(uint8_t, void*, int32_t, const std::string&) { return false; }
bool DecryptBuffer(uint8_t, void*, int32_t, const std::string&) { return false; }
}  // namespace sorvel
