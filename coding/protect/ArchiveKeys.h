// The keys of a protected archive: a random master key, wrapped under a key made from the password by
// Argon2id, and the keys derived from it by HKDF-SHA256 (the directory's authentication key, the names'
// key, and one key per item from the item's random identifier).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coding/protect/Argon2Key.h"

namespace sorvel {

using TItemId = std::array<uint8_t, 16>;

// The key record as stored: 131 bytes.
struct TKeyRecord {
    static constexpr size_t Size = 131;
    static constexpr size_t WrappedOffset = 51;  // the bytes before it are bound to the wrapped key
    static constexpr size_t MacOffset = 99;
    static constexpr uint8_t kVersion = 1;
    static constexpr uint8_t kKdfArgon2id = 1;

    uint8_t Version = kVersion;
    uint8_t Kdf = kKdfArgon2id;
    TArgon2Params Params;
    uint8_t Lanes = 1;
    std::array<uint8_t, 16> Salt{};
    std::array<uint8_t, 24> WrapNonce{};
    std::array<uint8_t, 48> WrappedKey{};  // the master key encrypted, then its tag
    std::array<uint8_t, 32> DirectoryMac{};

    std::vector<uint8_t> Bytes() const;
    // Nothing when the bytes are not a record of this version with acceptable parameters.
    static std::optional<TKeyRecord> Parse(const uint8_t* Data, size_t Size);
};

// What one item's blocks are bound to, beside their position.
struct TBlockBinding {
    uint64_t Index = 0;
    bool Final = false;
    uint64_t PlainSize = 0;
    uint32_t BlockSize = 0;
    uint8_t Algorithm = 0;
    uint8_t Mode = 0;
};

// One item's key and the mask of its stored CRC-32; wiped when it goes.
struct TItemKey {
    std::array<uint8_t, 32> Key{};
    uint32_t CrcMask = 0;
    TItemId Id{};
    TItemKey() = default;
    TItemKey(const TItemKey&) = default;
    TItemKey& operator=(const TItemKey&) = default;
    ~TItemKey();
};

// Out receives Size + 16 bytes (may be In). False when the library fails.
bool SealItemBlock(const TItemKey& Key, const TBlockBinding& Binding, const uint8_t* In, size_t Size, uint8_t* Out);
// In holds Size bytes (at least 16); Out receives Size - 16 bytes (may be In). False when the block is not
// the one Binding describes under this key (changed, moved, cut or of another item).
bool OpenItemBlock(const TItemKey& Key, const TBlockBinding& Binding, const uint8_t* In, size_t Size, uint8_t* Out);

class TArchiveKeys {
public:
    // A new archive's keys: a random master key and salt; the record (the directory code left zero) is set.
    // Runs Argon2id once; raises std::bad_alloc when its memory cannot be had.
    static std::shared_ptr<const TArchiveKeys> Create(const std::string& Password, const TArgon2Params& Params,
                                                      TKeyRecord& Record);
    // The keys of an existing archive; null when the password does not unwrap the master key, std::bad_alloc
    // when the record's Argon2id memory cannot be had.
    static std::shared_ptr<const TArchiveKeys> Unlock(const std::string& Password, const TKeyRecord& Record);
    // Wraps the same master key under another password, with a fresh salt and nonce: no data changes.
    bool Rewrap(const std::string& Password, const TArgon2Params& Params, TKeyRecord& Record) const;

    ~TArchiveKeys();
    TArchiveKeys(const TArchiveKeys&) = delete;
    TArchiveKeys& operator=(const TArchiveKeys&) = delete;

    TItemKey ItemKey(const TItemId& Id) const;
    // The key of the directory's HMAC-SHA256.
    const uint8_t* DirectoryKey() const { return m_directoryKey.data(); }
    // An item's name and comment, sealed with a fresh random nonce and bound to the item's identifier.
    std::vector<uint8_t> SealNames(const TItemId& Id, const std::vector<uint8_t>& Plain) const;
    std::optional<std::vector<uint8_t>> OpenNames(const TItemId& Id, const uint8_t* Sealed, size_t Size) const;

private:
    explicit TArchiveKeys(const std::array<uint8_t, 32>& Master);

    std::array<uint8_t, 32> m_master{};
    std::array<uint8_t, 32> m_directoryKey{};
    std::array<uint8_t, 32> m_namesKey{};
};

}  // namespace sorvel
