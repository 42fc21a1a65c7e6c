// WinZip's AES encryption of ZIP entries (AE-1 and AE-2): keys from PBKDF2-HMAC-SHA1 (1000 iterations) of
// the password and the entry's salt, a 2-byte password verifier, AES in counter mode with a little-endian
// counter that starts at 1, and HMAC-SHA1 over the encrypted data, of which 10 bytes are stored.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sorvel {

constexpr size_t kZipAesVerifierSize = 2;
constexpr size_t kZipAesCodeSize = 10;

// Salt and key sizes of the strengths 1, 2, 3 (128, 192, 256 bits).
constexpr size_t ZipAesSaltSize(uint8_t Strength) { return Strength == 1 ? 8 : Strength == 2 ? 12 : 16; }
constexpr size_t ZipAesKeySize(uint8_t Strength) { return Strength == 1 ? 16 : Strength == 2 ? 24 : 32; }

// The 0x9901 extra field: vendor version (1 = AE-1, 2 = AE-2), "AE", strength (1, 2, 3 = 128, 192, 256
// bits) and the method the data was compressed with.
struct TZipAesField {
    uint16_t VendorVersion = 2;
    uint8_t Strength = 3;
    uint16_t Method = 0;
    size_t SaltSize() const { return ZipAesSaltSize(Strength); }
    size_t KeySize() const { return ZipAesKeySize(Strength); }
    // False when the data are not a field this program reads (too short, another vendor, a strength
    // beyond 1..3).
    static bool Parse(const uint8_t* Data, size_t Size, TZipAesField& Field);
    std::vector<uint8_t> Data() const;  // the 7 data bytes
};

// The key material of one entry (encryption key, authentication key, verifier); wiped when it goes.
struct TZipAesKeys {
    uint8_t Bytes[2 * 32 + kZipAesVerifierSize] = {};
    TZipAesKeys() = default;
    TZipAesKeys(const TZipAesKeys&) = default;
    TZipAesKeys& operator=(const TZipAesKeys&) = default;
    ~TZipAesKeys();
};

// Derives an entry's keys from the password and its salt: the costly part (PBKDF2), apart so that it can be
// done ahead on another thread.
void DeriveZipAesKeys(const std::string& Password, uint8_t Strength, const uint8_t* Salt, TZipAesKeys& Keys);

class TZipAes {
public:
    TZipAes();
    ~TZipAes();
    TZipAes(const TZipAes&) = delete;
    TZipAes& operator=(const TZipAes&) = delete;

    // Derives the keys; Verifier receives the 2 verifier bytes this password gives.
    void Init(const std::string& Password, uint8_t Strength, const uint8_t* Salt, uint8_t* Verifier);
    // The same from keys derived already.
    void Init(const TZipAesKeys& Keys, uint8_t Strength, uint8_t* Verifier);
    // Adds Size bytes of encrypted data to the authentication code (without decrypting them).
    void Authenticate(const uint8_t* Data, size_t Size);
    // Decrypts Size bytes in place, in order from the entry's first byte, authenticating them as well.
    void Decrypt(uint8_t* Data, size_t Size);
    // Encrypts Size bytes in place and authenticates the result.
    void Encrypt(uint8_t* Data, size_t Size);
    // The 10-byte code of everything authenticated so far (the MAC ends: Init or Rewind starts anew).
    void Code(uint8_t* Out);
    // Back to the entry's first byte with the same keys: the counter and the code start anew, without
    // deriving the keys again (which is what costs).
    void Rewind();
    // Decrypts Size bytes in place without authenticating them: for data whose code was checked already.
    void DecryptChecked(uint8_t* Data, size_t Size);

private:
    void Crypt(uint8_t* Data, size_t Size);
    struct TState;
    std::unique_ptr<TState> m_state;
};

}  // namespace sorvel
