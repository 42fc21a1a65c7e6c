/*
 * Base block-cipher machinery. Init or InitKey wipes the object, clamps the key length, lets the
 * subclass build its schedule in the context words, then fixes the IV and copies it into the
 * feedback block. EncryptBytes and DecryptBytes run whole blocks through the virtual chain
 * methods, which move the shared feedback value, and code any trailing partial block as a
 * keystream. Wipe overwrites IV, feedback, scratch and context and clears both flags; the
 * constructor and destructor both call it.
 */
#include "coding/cipher/Cipher.h"

#include <algorithm>
#include <cstring>

#include "coding/SecureWipe.h"
#include "coding/hash/RipeMD256.h"

namespace sorvel {

namespace {

constexpr int32_t kMaxBlockSize = 32;  // bounds the stack copy of one ciphertext block in DecryptBytes

// Dest := A xor B over N bytes; eight bytes at a time, since every block size here is a multiple of 8.
inline void Xor(uint8_t* Dest, const uint8_t* A, const uint8_t* B, size_t N) {
    // Works through memcpy into 64-bit words, so no alignment is needed. Each chunk is read before
    // it is written, so Dest may be A or B. The byte loop covers the partial tail of a keystream
    // block.
    size_t i = 0;
    for (; i + 8 <= N; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, A + i, 8);
        std::memcpy(&y, B + i, 8);
        x ^= y;
        std::memcpy(Dest + i, &x, 8);
    }
    for (; i < N; ++i) Dest[i] = A[i] ^ B[i];
}

}  // namespace

TCipher::TCipher(const TCipherContext& Info)
    : m_info(Info),
      m_hashClass(&THash_RipeMD256::Create),
      m_scratch(size_t(Info.BlockSize)),
      m_iv(size_t(Info.BlockSize)),
      m_feedback(size_t(Info.BlockSize)),
      m_context(Info.ContextSize / 4) {
    // A block size above 32 would not fit the ciphertext copy in DecryptChain, and a context size
    // not divisible by 4 would not fit the word vector.
    if (Info.BlockSize <= 0 || Info.BlockSize > kMaxBlockSize || Info.ContextSize % 4 != 0)
        throw std::logic_error("TCipher: unsupported cipher constants");
    Wipe();
}

TCipher::~TCipher() { Wipe(); }

void TCipher::SetFlag(int Index, bool Value) {
    if (Value) m_flags |= 1u << Index;
    else m_flags &= ~(1u << Index);
}

void TCipher::Wipe() {
    SetFlag(KeyFromPassword, false);
    SetFlag(Initialized, false);
    const size_t contextBytes = m_context.size() * sizeof(uint32_t);
    // Alternating patterns before the final values, so that no bit keeps its old state through the wipe.
    for (uint8_t pattern : {uint8_t(0xAA), uint8_t(0x55)}) {
        SecureFill(m_iv.data(), pattern, m_iv.size());
        SecureFill(m_feedback.data(), pattern, m_feedback.size());
        SecureFill(m_scratch.data(), pattern, m_scratch.size());
        SecureFill(m_context.data(), pattern, contextBytes);
    }
    // IV and feedback end as all 0xFF; this is the block that EndKeySetup encrypts when no IV is
    // given.
    SecureFill(m_iv.data(), 0xFF, m_iv.size());
    SecureFill(m_feedback.data(), 0xFF, m_feedback.size());
    SecureZero(m_scratch.data(), m_scratch.size());
    SecureZero(m_context.data(), contextBytes);
}

void TCipher::BeginKeySetup(int32_t& Size) {
    SetFlag(Initialized, false);
    Wipe();
    // For example, -5 becomes 0, and 30 becomes 24 for a 24-byte KeySize.
    Size = std::clamp(Size, int32_t(0), m_info.KeySize);
}

void TCipher::EndKeySetup(const void* IVSource) {
    if (IVSource) std::memmove(m_iv.data(), IVSource, m_iv.size());  // may be our own IV buffer
    else EncryptBlock(m_iv.data());
    std::memcpy(m_feedback.data(), m_iv.data(), m_iv.size());
    SetFlag(Initialized, true);
}

void TCipher::Init(const void* Key, int32_t Size, const void* IVSource) {
    BeginKeySetup(Size);
    // When this throws, the object has already been wiped and is unkeyed.
    if (Size > 0 && !Key) throw std::invalid_argument("TCipher::Init: no key bytes");
    SetupKey(static_cast<const uint8_t*>(Key), Size);
    EndKeySetup(IVSource);
}

void TCipher::InitKey(const std::string& Password, const void* IVSource) {
    THash& hash = GetHashObject();
    hash.Reset();
    hash.Update(Password.data(), int32_t(std::min<size_t>(Password.size(), INT32_MAX)));
    hash.Finish();
    // With the default RipeMD-256 (32-byte digest) and a 24-byte KeySize, the key is the first 24
    // digest bytes.
    Init(hash.Digest(), std::min(hash.DigestSize(), m_info.KeySize), IVSource);
    // The digest is the plain key: overwrite it with its own encryption, then undo the chain movement.
    EncryptBytes(hash.Digest(), hash.Digest(), hash.DigestSize());
    ResetChain();
    SetFlag(KeyFromPassword, true);
}

void TCipher::ResetChain() {
    // A chain that has not moved is left as it is; otherwise the old feedback is kept in scratch
    // before F returns to the IV.
    if (m_feedback == m_iv) return;
    std::memcpy(m_scratch.data(), m_feedback.data(), m_feedback.size());
    std::memcpy(m_feedback.data(), m_iv.data(), m_iv.size());
}

void TCipher::SetHashClass(THashClass C) {
    if (!C) C = &THash_RipeMD256::Create;
    if (C == m_hashClass) return;
    m_hashObject.reset();
    m_hashClass = C;
}

THash& TCipher::GetHashObject() {
    // Built on first use from the current class; SetHashClass drops it when the class changes.
    if (!m_hashObject) m_hashObject = m_hashClass();
    return *m_hashObject;
}

void TCipher::CheckInitialized() const {
    if (!GetFlag(Initialized))
        throw ECipherException(NotInitializedError,
                               std::string(ClassName()) + " is not initialized call Init() or InitKey() before.");
}

void TCipher::EncryptChain(const uint8_t* Source, uint8_t* Dest, size_t Count, uint8_t* F) {
    const size_t b = size_t(m_info.BlockSize);
    for (; Count > 0; --Count, Source += b, Dest += b) {
        // Source is read into Dest before the block is coded, so coding in place works.
        Xor(Dest, Source, F, b);
        EncryptBlock(Dest);
        Xor(F, F, Dest, b);
    }
}

void TCipher::DecryptChain(const uint8_t* Source, uint8_t* Dest, size_t Count, uint8_t* F) {
    const size_t b = size_t(m_info.BlockSize);
    uint8_t c[kMaxBlockSize];
    for (; Count > 0; --Count, Source += b, Dest += b) {
        // The ciphertext is copied first. When Source and Dest are one buffer, DecryptBlock
        // overwrites it, but F still needs it.
        std::memcpy(c, Source, b);
        std::memcpy(Dest, c, b);
        DecryptBlock(Dest);
        Xor(Dest, Dest, F, b);
        Xor(F, F, c, b);
    }
}

void TCipher::EncryptBytes(const void* Source, void* Dest, int32_t Size) {
    CheckInitialized();
    if (Size <= 0) return;
    if (!Source || !Dest) throw std::invalid_argument("TCipher::EncryptBytes: no buffer");
    const auto* src = static_cast<const uint8_t*>(Source);
    auto* dst = static_cast<uint8_t*>(Dest);
    const size_t b = size_t(m_info.BlockSize);
    uint8_t* f = m_feedback.data();
    // Example: Size 20 with 8-byte blocks gives two chained blocks and a 4-byte tail.
    const size_t whole = size_t(Size) / b;
    EncryptChain(src, dst, whole, f);
    if (const size_t left = size_t(Size) - whole * b) {
        // A last partial block is coded as a stream: keystream E(F), and the chain still moves by it.
        uint8_t* s = m_scratch.data();
        std::memcpy(s, f, b);
        EncryptBlock(s);
        Xor(dst + whole * b, src + whole * b, s, left);
        Xor(f, f, s, b);
    }
}

void TCipher::DecryptBytes(const void* Source, void* Dest, int32_t Size) {
    CheckInitialized();
    if (Size <= 0) return;
    if (!Source || !Dest) throw std::invalid_argument("TCipher::DecryptBytes: no buffer");
    const auto* src = static_cast<const uint8_t*>(Source);
    auto* dst = static_cast<uint8_t*>(Dest);
    const size_t b = size_t(m_info.BlockSize);
    uint8_t* f = m_feedback.data();
    const size_t whole = size_t(Size) / b;
    DecryptChain(src, dst, whole, f);
    if (const size_t left = size_t(Size) - whole * b) {
        uint8_t* s = m_scratch.data();
        std::memcpy(s, f, b);
        EncryptBlock(s);  // the keystream is the encryption in both directions
        Xor(dst + whole * b, src + whole * b, s, left);
        // Decryption moves F by the same keystream, so both sides stay in step after a partial
        // block.
        Xor(f, f, s, b);
    }
}

}  // namespace sorvel
