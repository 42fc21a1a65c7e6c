// Common base of ciphers and hashes: polymorphic, neither copyable nor movable, because both hold key
// material that must live in exactly one place and be wiped there.
#pragma once

namespace sorvel {

class TProtection {
public:
    TProtection() = default;
    TProtection(const TProtection&) = delete;
    TProtection& operator=(const TProtection&) = delete;
    virtual ~TProtection() = default;
};

}  // namespace sorvel
