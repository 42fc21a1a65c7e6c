// PBKDF2 with HMAC-SHA1 (RFC 8018), the key derivation of WinZip AES. The same function as the library's,
// built for many iterations: the pads' hash states are kept and each iteration costs two compressions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace sorvel {

void Pbkdf2HmacSha1(const std::string& Password, const uint8_t* Salt, size_t SaltSize, unsigned Iterations,
                    uint8_t* Out, size_t OutSize);

}  // namespace sorvel
