// RIPEMD-256: the double-width RIPEMD-128 with one word exchanged between the lines after each round.
#pragma once
#include "coding/hash/MD4.h"

namespace sorvel {

class THash_RipeMD256 : public THash_MD4 {
public:
    THash_RipeMD256() { THash_RipeMD256::Reset(); }
    static std::unique_ptr<THash> Create() { return std::make_unique<THash_RipeMD256>(); }
    void Reset() override;
    int32_t DigestSize() const override { return 32; }

protected:
    void Transform(const uint8_t* Block) override;
};

}  // namespace sorvel
