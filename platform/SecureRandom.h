// Bytes from the system's secure random source.
#pragma once
#include <cstddef>

namespace sorvel {

// Fills n bytes at p; throws std::runtime_error when the source cannot be read.
void FillSecureRandom(void* p, size_t n);

}  // namespace sorvel
