// PBKDF2, HMAC-SHA1 and AES come from Nettle: small, without process-wide state, and each context is a
// plain struct the caller owns (and wipes). The native format's Rijndael is not used here: its 32-byte
// key expansion is its own and does not give AES-256.
#include "coding/ZipAes.h"

#include <nettle/aes.h>
#include <nettle/hmac.h>
#include <nettle/pbkdf2.h>

#include <cstring>
#include <stdexcept>

#include "coding/SecureWipe.h"

namespace sorvel {

namespace {
constexpr unsigned kIterations = 1000;
constexpr size_t kBlock = 16;
}  // namespace

bool TZipAesField::Parse(const uint8_t* Data, size_t Size, TZipAesField& Field) {
    if (Size < 7 || Data[2] != 'A' || Data[3] != 'E') return false;
    Field.VendorVersion = uint16_t(Data[0] | (Data[1] << 8));
    Field.Strength = Data[4];
    Field.Method = uint16_t(Data[5] | (Data[6] << 8));
    return (Field.VendorVersion == 1 || Field.VendorVersion == 2) && Field.Strength >= 1 && Field.Strength <= 3;
}

std::vector<uint8_t> TZipAesField::Data() const {
    return {uint8_t(VendorVersion), uint8_t(VendorVersion >> 8), 'A', 'E', Strength, uint8_t(Method),
            uint8_t(Method >> 8)};
}

struct TZipAes::TState {
    union {
        aes128_ctx A128;
        aes192_ctx A192;
        aes256_ctx A256;
    } Aes;
    uint8_t Strength = 3;
    hmac_sha1_ctx Mac;
    uint8_t Counter[kBlock] = {};
    uint8_t Stream[kBlock] = {};
    size_t Used = kBlock;  // bytes of Stream already used

    ~TState() { SecureZero(this, sizeof *this); }
    void NextBlock() {
        // The counter is a 128-bit little-endian number; the first block uses 1.
        for (size_t i = 0; i < kBlock && ++Counter[i] == 0; ++i) {
        }
        switch (Strength) {
            case 1: aes128_encrypt(&Aes.A128, kBlock, Stream, Counter); break;
            case 2: aes192_encrypt(&Aes.A192, kBlock, Stream, Counter); break;
            default: aes256_encrypt(&Aes.A256, kBlock, Stream, Counter); break;
        }
        Used = 0;
    }
};

TZipAes::TZipAes() : m_state(std::make_unique<TState>()) {}
TZipAes::~TZipAes() = default;

void TZipAes::Init(const std::string& Password, uint8_t Strength, const uint8_t* Salt, uint8_t* Verifier) {
    TState& s = *m_state;
    s.Strength = Strength;
    const size_t keySize = Strength == 1 ? 16 : Strength == 2 ? 24 : 32;
    const size_t saltSize = Strength == 1 ? 8 : Strength == 2 ? 12 : 16;
    uint8_t derived[2 * 32 + kZipAesVerifierSize];
    const size_t derivedSize = 2 * keySize + kZipAesVerifierSize;
    pbkdf2_hmac_sha1(Password.size(), reinterpret_cast<const uint8_t*>(Password.data()), kIterations, saltSize, Salt,
                     derivedSize, derived);
    switch (Strength) {
        case 1: aes128_set_encrypt_key(&s.Aes.A128, derived); break;
        case 2: aes192_set_encrypt_key(&s.Aes.A192, derived); break;
        default: aes256_set_encrypt_key(&s.Aes.A256, derived); break;
    }
    hmac_sha1_set_key(&s.Mac, keySize, derived + keySize);
    std::memcpy(Verifier, derived + 2 * keySize, kZipAesVerifierSize);
    SecureZero(derived, sizeof derived);
    std::memset(s.Counter, 0, sizeof s.Counter);
    s.Used = kBlock;
}

void TZipAes::Authenticate(const uint8_t* Data, size_t Size) { hmac_sha1_update(&m_state->Mac, Size, Data); }

void TZipAes::Crypt(uint8_t* Data, size_t Size) {
    TState& s = *m_state;
    for (size_t i = 0; i < Size; ++i) {
        if (s.Used == kBlock) s.NextBlock();
        Data[i] ^= s.Stream[s.Used++];
    }
}

void TZipAes::Decrypt(uint8_t* Data, size_t Size) {
    Authenticate(Data, Size);
    Crypt(Data, Size);
}

void TZipAes::Encrypt(uint8_t* Data, size_t Size) {
    Crypt(Data, Size);
    Authenticate(Data, Size);
}

void TZipAes::Code(uint8_t* Out) {
    uint8_t digest[SHA1_DIGEST_SIZE];
    hmac_sha1_digest(&m_state->Mac, sizeof digest, digest);
    std::memcpy(Out, digest, kZipAesCodeSize);
}

}  // namespace sorvel
