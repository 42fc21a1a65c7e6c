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
    // The protected mode: authenticated blocks under keys from the archive's own key (coding/protect/),
    // no buffer cipher of this dispatch.
    caXChaCha20 = 8,
};

// Whether code is one of the eight buffer ciphers of EncryptBuffer.
inline bool IsBufferCipher(int code) { return code >= caRijndael_128 && code <= caSquare; }

// Codes outside 0..7 fail (False, the buffer unchanged). Never throws; a failure returns False.
bool EncryptBuffer(uint8_t Algorithm, void* Buffer, int32_t Size, const std::string& Password);
bool DecryptBuffer(uint8_t Algorithm, void* Buffer, int32_t Size, const std::string& Password);

class TCipher;

// The key set-up of EncryptBuffer/DecryptBuffer done once: every call restarts the chain at the vector the
// set-up left, so each result equals EncryptBuffer/DecryptBuffer with the same algorithm and password.
// For the blocks of one item; one object per thread.
class TBufferCipher {
public:
    // Never throws; a failed set-up, or a code outside 0..7, makes every call return False.
    TBufferCipher(uint8_t Algorithm, const std::string& Password);
    ~TBufferCipher();
    TBufferCipher(TBufferCipher&&) noexcept;
    TBufferCipher& operator=(TBufferCipher&&) noexcept;

    bool Encrypt(void* Buffer, int32_t Size);
    bool Decrypt(void* Buffer, int32_t Size);

private:
    bool Code(void* Buffer, int32_t Size, bool Encrypt);

    std::unique_ptr<TCipher> m_cipher;  // null for codes outside 0..7: every call fails
    bool m_failed = false;
};

}  // namespace sorvel
