// PBKDF2, HMAC-SHA1 and AES come from Nettle: small, without process-wide state, and each context is a
// plain struct the caller owns (and wipes). The native format's Rijndael is not used here: its 32-byte
// key expansion is its own and does not give AES-256.
#include "coding/ZipAes.h"

#include <nettle/aes.h>
#include <nettle/hmac.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "coding/Pbkdf2Sha1.h"
#include "coding/SecureWipe.h"

namespace sorvel {

namespace {
constexpr unsigned kIterations = 1000;
constexpr size_t kBlock = 16;
}  // namespace

// Reads the vendor version little-endian from bytes 0–1, "AE" from 2–3, the strength from 4 and
// the method little-endian from 5–6. For example, 02 00 'A' 'E' 03 08 00 gives AE-2, 256 bits,
// method 8. Field is filled before the range check, so after a false return it may hold the
// rejected values.
bool TZipAesField::Parse(const uint8_t* Data, size_t Size, TZipAesField& Field) {
    if (Size < 7 || Data[2] != 'A' || Data[3] != 'E') return false;
    Field.VendorVersion = uint16_t(Data[0] | (Data[1] << 8));
    Field.Strength = Data[4];
    Field.Method = uint16_t(Data[5] | (Data[6] << 8));
    return (Field.VendorVersion == 1 || Field.VendorVersion == 2) && Field.Strength >= 1 && Field.Strength <= 3;
}

// Writes the fields back out in Parse's layout, low byte first.
std::vector<uint8_t> TZipAesField::Data() const {
    return {uint8_t(VendorVersion), uint8_t(VendorVersion >> 8), 'A', 'E', Strength, uint8_t(Method),
            uint8_t(Method >> 8)};
}

// Only one union member is live, chosen by Strength. Init and EncryptBlocks switch on it the same
// way, so any strength other than 1 or 2 means AES-256 in both.
struct TZipAes::TState {
    union {
        aes128_ctx A128;
        aes192_ctx A192;
        aes256_ctx A256;
    } Aes;
    uint8_t Strength = 3;
    hmac_sha1_ctx Mac;
    hmac_sha1_ctx MacStart;  // Mac as keyed, before any data
    uint8_t Counter[kBlock] = {};
    uint8_t Stream[kBlock] = {};
    size_t Used = kBlock;  // bytes of Stream already used

    ~TState() { SecureZero(this, sizeof *this); }
    // The carry moves up from byte 0: a 0xFF in byte 0 becomes 0x00 and byte 1 gains one.
    void Increment() {
        // The counter is a 128-bit little-endian number; the first block uses 1.
        for (size_t i = 0; i < kBlock && ++Counter[i] == 0; ++i) {
        }
    }
    void EncryptBlocks(size_t Size, uint8_t* Out, const uint8_t* In) {
        switch (Strength) {
            case 1: aes128_encrypt(&Aes.A128, Size, Out, In); break;
            case 2: aes192_encrypt(&Aes.A192, Size, Out, In); break;
            default: aes256_encrypt(&Aes.A256, Size, Out, In); break;
        }
    }
    // Refills Stream with the keystream of the next counter and marks all 16 bytes as unused.
    void NextBlock() {
        Increment();
        EncryptBlocks(kBlock, Stream, Counter);
        Used = 0;
    }
};

TZipAes::TZipAes() : m_state(std::make_unique<TState>()) {}
TZipAes::~TZipAes() = default;

TZipAesKeys::~TZipAesKeys() { SecureZero(Bytes, sizeof Bytes); }

void DeriveZipAesKeys(const std::string& Password, uint8_t Strength, const uint8_t* Salt, TZipAesKeys& Keys) {
    const size_t keySize = ZipAesKeySize(Strength);
    const size_t saltSize = ZipAesSaltSize(Strength);
    // Takes 2*keySize+2 bytes: the encryption key, an authentication key of the same size, then
    // the verifier. Strength 3 takes 66 bytes and fills Bytes; strength 1 takes only 34.
    Pbkdf2HmacSha1(Password, Salt, saltSize, kIterations, Keys.Bytes, 2 * keySize + kZipAesVerifierSize);
}

void TZipAes::Init(const std::string& Password, uint8_t Strength, const uint8_t* Salt, uint8_t* Verifier) {
    TZipAesKeys keys;
    DeriveZipAesKeys(Password, Strength, Salt, keys);
    Init(keys, Strength, Verifier);
}

void TZipAes::Init(const TZipAesKeys& Keys, uint8_t Strength, uint8_t* Verifier) {
    TState& s = *m_state;
    s.Strength = Strength;
    const size_t keySize = ZipAesKeySize(Strength);
    const uint8_t* derived = Keys.Bytes;
    switch (Strength) {
        case 1: aes128_set_encrypt_key(&s.Aes.A128, derived); break;
        case 2: aes192_set_encrypt_key(&s.Aes.A192, derived); break;
        default: aes256_set_encrypt_key(&s.Aes.A256, derived); break;
    }
    hmac_sha1_set_key(&s.Mac, keySize, derived + keySize);
    // Keeps the freshly keyed MAC, so Rewind can restart authentication without setting the key
    // again.
    s.MacStart = s.Mac;
    std::memcpy(Verifier, derived + 2 * keySize, kZipAesVerifierSize);
    // With the counter at zero and Used full, the first byte triggers a new block with counter 1.
    std::memset(s.Counter, 0, sizeof s.Counter);
    s.Used = kBlock;
}

void TZipAes::Authenticate(const uint8_t* Data, size_t Size) { hmac_sha1_update(&m_state->Mac, Size, Data); }

void TZipAes::Crypt(uint8_t* Data, size_t Size) {
    TState& s = *m_state;
    // First spends keystream left over from the previous call. The batch loop below starts only
    // once Used has reached kBlock, so the counters stay consecutive.
    size_t i = 0;
    while (i < Size && s.Used < kBlock) Data[i++] ^= s.Stream[s.Used++];
    // Whole blocks a batch at a time: one cipher call for many counters, and the XOR a word at a time.
    constexpr size_t kBatch = 64;
    uint8_t counters[kBatch * kBlock];
    uint8_t stream[kBatch * kBlock];
    const bool batched = Size - i >= kBlock;
    // Example: 40 bytes with nothing left over. One batch with counters 1 and 2 covers 32 bytes,
    // then NextBlock with counter 3 covers the last 8 and leaves 8 stream bytes for the next call.
    while (Size - i >= kBlock) {
        const size_t blocks = std::min(kBatch, (Size - i) / kBlock);
        for (size_t b = 0; b < blocks; ++b) {
            s.Increment();
            std::memcpy(counters + b * kBlock, s.Counter, kBlock);
        }
        s.EncryptBlocks(blocks * kBlock, stream, counters);
        // blocks*kBlock is a multiple of 8, so the word loop covers every byte of the batch.
        // memcpy keeps the unaligned loads and stores well-defined.
        for (size_t k = 0; k < blocks * kBlock; k += sizeof(uint64_t)) {
            uint64_t data, key;
            std::memcpy(&data, Data + i + k, sizeof data);
            std::memcpy(&key, stream + k, sizeof key);
            data ^= key;
            std::memcpy(Data + i + k, &data, sizeof data);
        }
        i += blocks * kBlock;
    }
    // Only the batch keystream is wiped, and only when a batch was written.
    if (batched) SecureZero(stream, sizeof stream);
    for (; i < Size; ++i) {
        if (s.Used == kBlock) s.NextBlock();
        Data[i] ^= s.Stream[s.Used++];
    }
}

// The MAC covers ciphertext, so decryption authenticates before decrypting and encryption
// authenticates after encrypting.
void TZipAes::Decrypt(uint8_t* Data, size_t Size) {
    Authenticate(Data, Size);
    Crypt(Data, Size);
}

void TZipAes::Encrypt(uint8_t* Data, size_t Size) {
    Crypt(Data, Size);
    Authenticate(Data, Size);
}

// Restores the keyed MAC copy, the counter and Used, giving the state Init left.
void TZipAes::Rewind() {
    TState& s = *m_state;
    s.Mac = s.MacStart;
    std::memset(s.Counter, 0, sizeof s.Counter);
    s.Used = kBlock;
}

void TZipAes::DecryptChecked(uint8_t* Data, size_t Size) { Crypt(Data, Size); }

void TZipAes::Code(uint8_t* Out) {
    uint8_t digest[SHA1_DIGEST_SIZE];
    hmac_sha1_digest(&m_state->Mac, sizeof digest, digest);
    // Keeps the first 10 of the 20 digest bytes.
    std::memcpy(Out, digest, kZipAesCodeSize);
}

}  // namespace sorvel
