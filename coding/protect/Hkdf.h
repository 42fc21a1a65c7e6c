// HKDF with SHA-256 (RFC 5869) from the crypto library: the archive's subkeys and item keys from its
// master key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sorvel {

// OutSize (at most 255 * 32) bytes of HKDF-Expand(HKDF-Extract(Salt, Ikm), Info).
void HkdfSha256(const uint8_t* Ikm, size_t IkmSize, const uint8_t* Salt, size_t SaltSize, std::string_view Info,
                uint8_t* Out, size_t OutSize);

}  // namespace sorvel
