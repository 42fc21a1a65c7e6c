#include "coding/Encryption.h"

#include <memory>

#include "coding/cipher/3TDES.h"
#include "coding/cipher/Blowfish.h"
#include "coding/cipher/DES.h"
#include "coding/cipher/Rijndael.h"
#include "coding/cipher/Square.h"
#include "coding/cipher/Twofish.h"
#include "coding/hash/RipeMD128.h"
#include "coding/hash/RipeMD256.h"

namespace sorvel {

namespace {

struct TCryptoRow {
    std::unique_ptr<TCipher> (*CreateCipher)();
    THashClass Hash;
};

template <class C>
std::unique_ptr<TCipher> Make() { return std::make_unique<C>(); }

// Indexed by TDZVCryptoAlgorithm; the values are stored in archives, so the order is fixed.
constexpr TCryptoRow kCryptoTable[] = {
    {&Make<TCipher_Rijndael>, &THash_RipeMD128::Create},  // caRijndael_128
    {&Make<TCipher_Rijndael>, &THash_RipeMD256::Create},  // caRijndael_256
    {&Make<TCipher_1DES>, &THash_RipeMD128::Create},      // caDES_Single
    {&Make<TCipher_3TDES>, &THash_RipeMD128::Create},     // caDES_Triple
    {&Make<TCipher_Blowfish>, &THash_RipeMD256::Create},  // caBlowfish
    {&Make<TCipher_Twofish>, &THash_RipeMD128::Create},   // caTwofish_128
    {&Make<TCipher_Twofish>, &THash_RipeMD256::Create},   // caTwofish_256
    {&Make<TCipher_Square>, &THash_RipeMD128::Create},    // caSquare
};

}  // namespace

TBufferCipher::TBufferCipher(uint8_t Algorithm, const std::string& Password) {
    // A code this table does not hold (a later cipher, or the protected mode, which is no buffer cipher)
    // must never leave data as it was while saying it was coded.
    if (Algorithm >= std::size(kCryptoTable)) {
        m_failed = true;
        return;
    }
    try {
        const TCryptoRow& row = kCryptoTable[Algorithm];
        m_cipher = row.CreateCipher();
        m_cipher->SetHashClass(row.Hash);
        // Passing the cipher's own vector keeps it at the all-0xFF block that the key set-up leaves.
        m_cipher->InitKey(Password, m_cipher->IV().data());
    } catch (...) {
        m_cipher.reset();
        m_failed = true;
    }
}

TBufferCipher::~TBufferCipher() = default;
TBufferCipher::TBufferCipher(TBufferCipher&&) noexcept = default;
TBufferCipher& TBufferCipher::operator=(TBufferCipher&&) noexcept = default;

bool TBufferCipher::Code(void* Buffer, int32_t Size, bool Encrypt) {
    if (m_failed || !m_cipher) return false;
    if (Size < 0 || (Size > 0 && !Buffer)) return false;
    try {
        m_cipher->ResetChain();  // every buffer starts from the vector, as a fresh key set-up would
        if (Encrypt) m_cipher->EncryptBytes(Buffer, Buffer, Size);
        else m_cipher->DecryptBytes(Buffer, Buffer, Size);
        return true;
    } catch (...) {
        return false;
    }
}

bool TBufferCipher::Encrypt(void* Buffer, int32_t Size) { return Code(Buffer, Size, true); }
bool TBufferCipher::Decrypt(void* Buffer, int32_t Size) { return Code(Buffer, Size, false); }

bool EncryptBuffer(uint8_t Algorithm, void* Buffer, int32_t Size, const std::string& Password) {
    if (Size < 0 || (Size > 0 && !Buffer)) return false;
    return TBufferCipher(Algorithm, Password).Encrypt(Buffer, Size);
}

bool DecryptBuffer(uint8_t Algorithm, void* Buffer, int32_t Size, const std::string& Password) {
    if (Size < 0 || (Size > 0 && !Buffer)) return false;
    return TBufferCipher(Algorithm, Password).Decrypt(Buffer, Size);
}

}  // namespace sorvel
