// SipHash-2-4: a keyed 64-bit hash of short strings. With a secret random key, nobody who only supplies the
// strings can make them collide on purpose, which an unkeyed hash of names from an archive allows.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sorvel {

struct TSipKey {
    uint64_t K0 = 0;
    uint64_t K1 = 0;
};

uint64_t SipHash24(const TSipKey& Key, const void* Data, size_t Length);

}  // namespace sorvel
