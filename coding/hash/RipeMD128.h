// RIPEMD-128 as published by Dobbertin, Bosselaers and Preneel; it starts from the MD4 state.
#pragma once
#include "coding/hash/MD4.h"

namespace sorvel {

class THash_RipeMD128 : public THash_MD4 {
public:
    static std::unique_ptr<THash> Create() { return std::make_unique<THash_RipeMD128>(); }

protected:
    void Transform(const uint8_t* Block) override;
};

}  // namespace sorvel
