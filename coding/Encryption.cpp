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

bool CodeBuffer(uint8_t Algorithm, void* Buffer, int32_t Size, const std::string& Password, bool Encrypt) {
    if (Algorithm >= std::size(kCryptoTable)) return true;  // unknown codes pass the data through
    if (Size < 0 || (Size > 0 && !Buffer)) return false;
    try {
        const TCryptoRow& row = kCryptoTable[Algorithm];
        std::unique_ptr<TCipher> cipher = row.CreateCipher();
        cipher->SetHashClass(row.Hash);
        // Passing the cipher's own vector keeps it at the all-0xFF block that the key set-up leaves.
        cipher->InitKey(Password, cipher->IV().data());
        if (Encrypt) cipher->EncryptBytes(Buffer, Buffer, Size);
        else cipher->DecryptBytes(Buffer, Buffer, Size);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool EncryptBuffer(uint8_t Algorithm, void* Buffer, int32_t Size, const std::string& Password) {
    return CodeBuffer(Algorithm, Buffer, Size, Password, true);
}

bool DecryptBuffer(uint8_t Algorithm, void* Buffer, int32_t Size, const std::string& Password) {
    return CodeBuffer(Algorithm, Buffer, Size, Password, false);
}

}  // namespace sorvel
