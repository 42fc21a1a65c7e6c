// HMAC-SHA256 (RFC 2104) from the crypto library, fed piece by piece; the state is wiped when done.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace sorvel {

class THmacSha256 {
public:
    THmacSha256(const uint8_t* Key, size_t KeySize);
    ~THmacSha256();
    THmacSha256(const THmacSha256&) = delete;
    THmacSha256& operator=(const THmacSha256&) = delete;

    void Update(const void* Data, size_t Size);
    std::array<uint8_t, 32> Final();

private:
    struct TState;
    std::unique_ptr<TState> m_state;
};

}  // namespace sorvel
