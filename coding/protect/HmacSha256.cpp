/*
 * Keeps the library's HMAC-SHA256 context behind a pointer so the header stays free of it; Update
 * feeds any number of pieces and Final writes the 32-byte tag.
 */
#include "coding/protect/HmacSha256.h"

#include <nettle/hmac.h>

#include "coding/SecureWipe.h"

namespace sorvel {

struct THmacSha256::TState {
    hmac_sha256_ctx Ctx;
    // Runs when the owning pointer is destroyed, so no key state outlives the object.
    ~TState() { SecureZero(&Ctx, sizeof Ctx); }
};

THmacSha256::THmacSha256(const uint8_t* Key, size_t KeySize) : m_state(std::make_unique<TState>()) {
    hmac_sha256_set_key(&m_state->Ctx, KeySize, Key);
}

THmacSha256::~THmacSha256() = default;

void THmacSha256::Update(const void* Data, size_t Size) {
    hmac_sha256_update(&m_state->Ctx, Size, static_cast<const uint8_t*>(Data));
}

std::array<uint8_t, 32> THmacSha256::Final() {
    std::array<uint8_t, 32> out{};
    hmac_sha256_digest(&m_state->Ctx, out.size(), out.data());
    return out;
}

}  // namespace sorvel
