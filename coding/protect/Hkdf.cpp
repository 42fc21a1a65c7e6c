/*
 * Computes HKDF-SHA256 with one HMAC context used twice: the extract pass keys it with the salt to
 * get a 32-byte pseudorandom key, then the expand pass rekeys it with that key.
 */
#include "coding/protect/Hkdf.h"

#include <nettle/hkdf.h>
#include <nettle/hmac.h>

#include "coding/SecureWipe.h"

namespace sorvel {

void HkdfSha256(const uint8_t* Ikm, size_t IkmSize, const uint8_t* Salt, size_t SaltSize, std::string_view Info,
                uint8_t* Out, size_t OutSize) {
    // RFC 5869: an absent salt is a string of HashLen zeros.
    static const uint8_t kZeroSalt[SHA256_DIGEST_SIZE] = {};
    if (SaltSize == 0) {
        Salt = kZeroSalt;
        SaltSize = sizeof kZeroSalt;
    }
    hmac_sha256_ctx ctx;
    uint8_t prk[SHA256_DIGEST_SIZE];
    hmac_sha256_set_key(&ctx, SaltSize, Salt);
    hkdf_extract(&ctx, (nettle_hash_update_func*)hmac_sha256_update, (nettle_hash_digest_func*)hmac_sha256_digest,
                 SHA256_DIGEST_SIZE, IkmSize, Ikm, prk);
    // Rekeying discards the salt; every expand block is an HMAC under the extracted key.
    hmac_sha256_set_key(&ctx, sizeof prk, prk);
    hkdf_expand(&ctx, (nettle_hash_update_func*)hmac_sha256_update, (nettle_hash_digest_func*)hmac_sha256_digest,
                SHA256_DIGEST_SIZE, Info.size(), reinterpret_cast<const uint8_t*>(Info.data()), OutSize, Out);
    // Both the key and the context hold material derived from Ikm, so both are wiped.
    SecureZero(prk, sizeof prk);
    SecureZero(&ctx, sizeof ctx);
}

}  // namespace sorvel
