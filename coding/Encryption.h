// Encryption dispatch: in-place encryption of a buffer by crypto algorithm code and password. Every call
// is independent (fresh key set-up, chain starting at all 0xFF), so each block can be decrypted alone.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace sorvel {

enum TDZVCryptoAlgorithm : uint8_t {
    caRijndael_128 = 0, caRijndael_256 = 1, caDES_Single = 2, caDES_Triple = 3,
    caBlowfish = 4, caTwofish_128 = 5, caTwofish_256 = 6, caSquare = 7,
};

// Codes outside 0..7 leave the buffer unchanged and return True. Never throws; a failure returns False.
bool EncryptBuffer(uint8_t Algorithm, void* Buffer, int32_t Size, const std::string& Password);
bool DecryptBuffer(uint8_t Algorithm, void* Buffer, int32_t Size, const std::string& Password);

class TCipher;

// The key set-up of EncryptBuffer/DecryptBuffer done once: every call restarts the chain at the vector the
// set-up left, so each result equals EncryptBuffer/DecryptBuffer with the same algorithm and password.
// For the blocks of one item; one object per thread.
class TBufferCipher {
public:
    // Never throws; a failed set-up makes every call return False.
    TBufferCipher(uint8_t Algorithm, const std::string& Password);
    ~TBufferCipher();
    TBufferCipher(TBufferCipher&&) noexcept;
    TBufferCipher& operator=(TBufferCipher&&) noexcept;

    bool Encrypt(void* Buffer, int32_t Size);
    bool Decrypt(void* Buffer, int32_t Size);

private:
    bool Code(void* Buffer, int32_t Size, bool Encrypt);

    std::unique_ptr<TCipher> m_cipher;  // null for codes outside 0..7 (pass-through)
    bool m_failed = false;
};

}  // namespace sorvel
