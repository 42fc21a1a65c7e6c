// PBKDF2 with HMAC-SHA1 (RFC 8018), the key derivation of WinZip AES, from the crypto library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace sorvel {

void Pbkdf2HmacSha1(const std::string& Password, const uint8_t* Salt, size_t SaltSize, unsigned Iterations,
                    uint8_t* Out, size_t OutSize);

}  // namespace sorvel
