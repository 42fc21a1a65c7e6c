// Abstract hash: turns a password into key bytes for the ciphers.
#pragma once
#include <cstdint>
#include <memory>

#include "coding/Protection.h"

namespace sorvel {

class THash : public TProtection {
public:
    virtual void Reset() = 0;                               // start a new digest
    virtual void Update(const void* Data, int32_t Size) = 0;  // any number of times; Size <= 0 adds nothing
    virtual void Finish() = 0;                              // pad; the digest is readable until the next Reset
    virtual uint8_t* Digest() = 0;                          // writable: the key set-up encrypts it in place
    virtual int32_t DigestSize() const = 0;
};

// A hash class: creates a fresh object of one concrete hash. Compared by address to tell classes apart.
using THashClass = std::unique_ptr<THash> (*)();

}  // namespace sorvel
