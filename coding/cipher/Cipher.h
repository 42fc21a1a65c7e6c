// Abstract block cipher: key set-up from bytes or from a password, the chaining mode with its keystream
// treatment of a last partial block, and wiping of all key material.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "coding/Protection.h"
#include "coding/hash/Hash.h"

namespace sorvel {

class ECipherException : public std::runtime_error {
public:
    ECipherException(int ErrorCode, const std::string& Message) : std::runtime_error(Message), m_errorCode(ErrorCode) {}
    int ErrorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

// The class-level constants of one cipher.
struct TCipherContext {
    int32_t BlockSize;     // bytes per block
    int32_t KeySize;       // largest key in bytes; longer keys are cut
    uint32_t ContextSize;  // bytes of expanded key (a multiple of 4)
};

class TCipher : public TProtection {
public:
    enum : int { KeyFromPassword = 0, Initialized = 1 };  // bits of Flags
    static constexpr int NotInitializedError = 3;

    ~TCipher() override;

    virtual const char* ClassName() const = 0;

    // Installs Size key bytes (cut to KeySize, negative counts as 0, shorter keys zero-padded by the class).
    // IVSource: BlockSize bytes for the chaining vector; nullptr uses the encryption of the all-0xFF block.
    void Init(const void* Key, int32_t Size, const void* IVSource);
    // Key = the first min(digest size, KeySize) bytes of the hash of the password bytes.
    void InitKey(const std::string& Password, const void* IVSource);
    void ResetChain();  // restart the chain at IV
    void Wipe();        // overwrite key and chain state; the object is unkeyed afterwards

    // Code Size bytes; Source and Dest may be the same buffer. Throw ECipherException (NotInitializedError)
    // before any key set-up.
    void EncryptBytes(const void* Source, void* Dest, int32_t Size);
    void DecryptBytes(const void* Source, void* Dest, int32_t Size);

    // One block of BlockSize bytes in place, with the current key schedule. The hot path: no allocation.
    virtual void EncryptBlock(uint8_t* Block) const = 0;
    virtual void DecryptBlock(uint8_t* Block) const = 0;

    bool GetFlag(int Index) const { return (m_flags >> Index) & 1u; }
    void SetFlag(int Index, bool Value);

    // Changing the class releases the current hash object; nullptr selects the default THash_RipeMD256.
    void SetHashClass(THashClass C);
    THashClass HashClass() const { return m_hashClass; }
    THash& GetHashObject();

    int32_t BlockSize() const { return m_info.BlockSize; }
    int32_t KeySize() const { return m_info.KeySize; }
    uint32_t ContextSize() const { return m_info.ContextSize; }
    std::span<const uint8_t> IV() const { return m_iv; }
    std::span<const uint8_t> Feedback() const { return m_feedback; }
    std::span<const uint32_t> Context() const { return m_context; }

protected:
    explicit TCipher(const TCipherContext& Info);

    // The class's key schedule into Context. Key holds Size bytes, 0 <= Size <= KeySize.
    virtual void SetupKey(const uint8_t* Key, int32_t Size) = 0;
    // The chaining mode over Count whole blocks with the chain value F (BlockSize bytes, updated):
    // C = E(P xor F), F := C xor F; and its inverse P = D(C) xor F, F := C xor F. Source and Dest may be
    // the same buffer. A class with a faster multi-block path overrides these; the defaults run one
    // EncryptBlock/DecryptBlock per block.
    virtual void EncryptChain(const uint8_t* Source, uint8_t* Dest, size_t Count, uint8_t* F);
    virtual void DecryptChain(const uint8_t* Source, uint8_t* Dest, size_t Count, uint8_t* F);
    uint32_t* ContextWords() { return m_context.data(); }
    const uint32_t* ContextWords() const { return m_context.data(); }

private:
    void BeginKeySetup(int32_t& Size);
    void EndKeySetup(const void* IVSource);
    void CheckInitialized() const;

    TCipherContext m_info;
    std::unique_ptr<THash> m_hashObject;
    THashClass m_hashClass;
    std::vector<uint8_t> m_scratch, m_iv, m_feedback;
    std::vector<uint32_t> m_context;
    uint32_t m_flags = 0;
};

}  // namespace sorvel
