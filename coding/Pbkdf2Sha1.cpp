// The library's PBKDF2; our own faster loop over its SHA-1 compression saved ~20 % of a derivation, too
// little to keep a second implementation of a key derivation.
#include "coding/Pbkdf2Sha1.h"

#include <nettle/pbkdf2.h>

namespace sorvel {

void Pbkdf2HmacSha1(const std::string& Password, const uint8_t* Salt, size_t SaltSize, unsigned Iterations,
                    uint8_t* Out, size_t OutSize) {
    pbkdf2_hmac_sha1(Password.size(), reinterpret_cast<const uint8_t*>(Password.data()), Iterations, SaltSize, Salt,
                     OutSize, Out);
}

}  // namespace sorvel
