// MD4 (RFC 1320) and the MD4-family buffering and padding that the RIPEMD classes inherit.
#pragma once
#include <array>

#include "coding/hash/Hash.h"

namespace sorvel {

class THash_MD4 : public THash {
public:
    THash_MD4() { THash_MD4::Reset(); }
    ~THash_MD4() override;
    static std::unique_ptr<THash> Create() { return std::make_unique<THash_MD4>(); }

    void Reset() override;
    void Update(const void* Data, int32_t Size) override;
    void Finish() override;
    uint8_t* Digest() override { return m_digest.data(); }
    int32_t DigestSize() const override { return 16; }

protected:
    virtual void Transform(const uint8_t* Block);  // one 64-byte block into m_state
    std::array<uint32_t, 8> m_state{};              // wide enough for RIPEMD-256

private:
    std::array<uint8_t, 64> m_buffer{};
    std::array<uint8_t, 32> m_digest{};
    uint32_t m_count = 0;  // bytes hashed, modulo 2^32: the padding stores only a 32-bit bit count
};

}  // namespace sorvel
