// Encryption dispatch: in-place encryption of a buffer by crypto algorithm code and password. Every call
// is independent (fresh key set-up, chain starting at all 0xFF), so each block can be decrypted alone.
#pragma once
#include <cstdint>
#include <string>

namespace sorvel {

enum TDZVCryptoAlgorithm : uint8_t {
    caRijndael_128 = 0, caRijndael_256 = 1, caDES_Single = 2, caDES_Triple = 3,
    caBlowfish = 4, caTwofish_128 = 5, caTwofish_256 = 6, caSquare = 7,
};

// Codes outside 0..7 leave the buffer unchanged and return True. Never throws; a failure returns False.
bool EncryptBuffer(uint8_t Algorithm, void* Buffer, int32_t Size, const std::string& Password);
bool DecryptBuffer(uint8_t Algorithm, void* Buffer, int32_t Size, const std::string& Password);

}  // namespace sorvel
