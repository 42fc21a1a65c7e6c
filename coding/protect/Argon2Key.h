// Argon2id (RFC 9106, version 1.3) from the crypto library: the slow, memory-hard step from a password
// to a key, run once per archive per command.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace sorvel {

struct TArgon2Params {
    uint32_t Passes = 0;     // t, the time cost
    uint32_t MemoryKiB = 0;  // m, in KiB; one lane (p = 1)
};

// What this release writes: about half a second and 64 MiB on a current desktop processor.
inline constexpr TArgon2Params kArgon2Defaults{20, 64 * 1024};
// What a reader accepts from an archive, so that a hostile archive cannot ask for unbounded work or memory.
inline constexpr uint32_t kArgon2MaxPasses = 64;
inline constexpr uint32_t kArgon2MinMemoryKiB = 8;
inline constexpr uint32_t kArgon2MaxMemoryKiB = 4u * 1024 * 1024;

bool Argon2ParamsAcceptable(const TArgon2Params& params);

// OutSize bytes (16..64) of Argon2id over Password and Salt (16 bytes) with one lane, no secret and no
// associated data. False when the parameters are not acceptable; raises std::bad_alloc when the memory they ask
// for cannot be had, so that a caller never takes that for a wrong password.
bool Argon2idKey(const std::string& Password, const uint8_t* Salt, const TArgon2Params& Params, uint8_t* Out,
                 size_t OutSize);

}  // namespace sorvel
