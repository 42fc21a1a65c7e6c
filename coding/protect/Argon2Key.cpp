#include "coding/protect/Argon2Key.h"

#include <sodium.h>

#include <new>

namespace sorvel {

bool Argon2ParamsAcceptable(const TArgon2Params& params) {
    return params.Passes >= 1 && params.Passes <= kArgon2MaxPasses && params.MemoryKiB >= kArgon2MinMemoryKiB &&
           params.MemoryKiB <= kArgon2MaxMemoryKiB;
}

bool Argon2idKey(const std::string& Password, const uint8_t* Salt, const TArgon2Params& Params, uint8_t* Out,
                 size_t OutSize) {
    static_assert(crypto_pwhash_SALTBYTES == 16);
    if (!Argon2ParamsAcceptable(Params) || OutSize < 16 || OutSize > 64) return false;
    if (sodium_init() < 0) return false;
    // The library takes the memory in bytes and runs one lane, as the stored parameters say.
    // With the parameters in range, the library fails only when it cannot allocate their memory.
    if (crypto_pwhash(Out, OutSize, Password.data(), Password.size(), Salt, Params.Passes,
                      size_t(Params.MemoryKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::bad_alloc();
    return true;
}

}  // namespace sorvel
