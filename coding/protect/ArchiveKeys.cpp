/*
 * Manages an archive's key hierarchy. A random 32-byte master key is wrapped, under a key made
 * from the password by Argon2id, into a fixed-size key record. TArchiveKeys derives a directory
 * key, a names key and one key per item from that master by HKDF-SHA256. Create makes a new master
 * and record, Unlock recovers the master from a record, and Rewrap wraps the same master again
 * under new parameters. Item blocks are sealed with a nonce built from the item id and block
 * index, with their layout fields as associated data; names are sealed with a random nonce and the
 * item id as associated data.
 */
#include "coding/protect/ArchiveKeys.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "coding/SecureWipe.h"
#include "coding/protect/AeadBlock.h"
#include "coding/protect/Hkdf.h"
#include "platform/ByteOrder.h"
#include "platform/SecureRandom.h"

namespace sorvel {

namespace {

constexpr const char* kDirectoryInfo = "SORVEL kvx directory key";
constexpr const char* kNamesInfo = "SORVEL kvx names key";
constexpr const char* kItemInfo = "SORVEL kvx item key";
// The size of BlockAad's layout: a final flag, a 64-bit plain size, a 32-bit block size, then the
// algorithm and mode bytes.
constexpr size_t kBlockAadSize = 15;

// A key (made from the password, or the master key on its way in or out), wiped when it goes, also when a
// derivation raises.
struct TWipedKey {
    std::array<uint8_t, 32> Bytes{};
    ~TWipedKey() { SecureZero(Bytes.data(), Bytes.size()); }
};

bool DerivePasswordKey(const std::string& password, const TKeyRecord& record, TWipedKey& key) {
    return Argon2idKey(password, record.Salt.data(), record.Params, key.Bytes.data(), key.Bytes.size());
}

// Wraps master into record under the password's key; the record's bytes before the wrapped key are bound.
bool Wrap(const std::string& password, const std::array<uint8_t, 32>& master, TKeyRecord& record) {
    // Each wrap draws a fresh salt and nonce, so every wrap gets its own password key and nonce.
    FillSecureRandom(record.Salt.data(), record.Salt.size());
    FillSecureRandom(record.WrapNonce.data(), record.WrapNonce.size());
    TWipedKey key;
    if (!DerivePasswordKey(password, record, key)) return false;
    // The associated data is the record's bytes before WrappedOffset (version, KDF, parameters,
    // lanes, salt, nonce), so changing any of them makes Unlock fail. WrappedKey is not written
    // yet, but it lies outside that prefix.
    const std::vector<uint8_t> bytes = record.Bytes();
    return AeadSeal(key.Bytes.data(), record.WrapNonce.data(), bytes.data(), TKeyRecord::WrappedOffset, master.data(),
                    master.size(), record.WrappedKey.data());
}

// The item id is copied to the front of the nonce and the little-endian block index fills its last
// 8 bytes, so different blocks of one item get different nonces under that item's key.
void BlockNonce(const TItemKey& key, uint64_t index, uint8_t* nonce) {
    std::memcpy(nonce, key.Id.data(), key.Id.size());
    StoreLE64(nonce + 16, index);
}

void BlockAad(const TBlockBinding& b, uint8_t* aad) {
    aad[0] = b.Final ? 1 : 0;
    StoreLE64(aad + 1, b.PlainSize);
    StoreLE32(aad + 9, b.BlockSize);
    aad[13] = b.Algorithm;
    aad[14] = b.Mode;
}

}  // namespace

std::vector<uint8_t> TKeyRecord::Bytes() const {
    std::vector<uint8_t> out(Size);
    uint8_t* p = out.data();
    p[0] = Version;
    p[1] = Kdf;
    StoreLE32(p + 2, Params.Passes);
    StoreLE32(p + 6, Params.MemoryKiB);
    p[10] = Lanes;
    std::memcpy(p + 11, Salt.data(), Salt.size());
    std::memcpy(p + 27, WrapNonce.data(), WrapNonce.size());
    std::memcpy(p + WrappedOffset, WrappedKey.data(), WrappedKey.size());
    std::memcpy(p + MacOffset, DirectoryMac.data(), DirectoryMac.size());
    return out;
}

std::optional<TKeyRecord> TKeyRecord::Parse(const uint8_t* Data, size_t DataSize) {
    if (DataSize != Size) return std::nullopt;
    TKeyRecord r;
    r.Version = Data[0];
    r.Kdf = Data[1];
    r.Params.Passes = LoadLE32(Data + 2);
    r.Params.MemoryKiB = LoadLE32(Data + 6);
    r.Lanes = Data[10];
    // Only this version, Argon2id, one lane and acceptable parameters pass; anything else is
    // refused before any key derivation is done.
    if (r.Version != kVersion || r.Kdf != kKdfArgon2id || r.Lanes != 1 || !Argon2ParamsAcceptable(r.Params))
        return std::nullopt;
    std::memcpy(r.Salt.data(), Data + 11, r.Salt.size());
    std::memcpy(r.WrapNonce.data(), Data + 27, r.WrapNonce.size());
    std::memcpy(r.WrappedKey.data(), Data + WrappedOffset, r.WrappedKey.size());
    std::memcpy(r.DirectoryMac.data(), Data + MacOffset, r.DirectoryMac.size());
    return r;
}

TItemKey::~TItemKey() { SecureZero(Key.data(), Key.size()); }

bool SealItemBlock(const TItemKey& Key, const TBlockBinding& Binding, const uint8_t* In, size_t Size, uint8_t* Out) {
    uint8_t nonce[kAeadNonceSize], aad[kBlockAadSize];
    BlockNonce(Key, Binding.Index, nonce);
    BlockAad(Binding, aad);
    return AeadSeal(Key.Key.data(), nonce, aad, sizeof aad, In, Size, Out);
}

bool OpenItemBlock(const TItemKey& Key, const TBlockBinding& Binding, const uint8_t* In, size_t Size, uint8_t* Out) {
    uint8_t nonce[kAeadNonceSize], aad[kBlockAadSize];
    BlockNonce(Key, Binding.Index, nonce);
    BlockAad(Binding, aad);
    return AeadOpen(Key.Key.data(), nonce, aad, sizeof aad, In, Size, Out);
}

TArchiveKeys::TArchiveKeys(const std::array<uint8_t, 32>& Master) : m_master(Master) {
    // An empty salt with a different info string for each key gives separate directory and names
    // keys from the one master.
    HkdfSha256(m_master.data(), m_master.size(), nullptr, 0, kDirectoryInfo, m_directoryKey.data(), m_directoryKey.size());
    HkdfSha256(m_master.data(), m_master.size(), nullptr, 0, kNamesInfo, m_namesKey.data(), m_namesKey.size());
}

TArchiveKeys::~TArchiveKeys() {
    SecureZero(m_master.data(), m_master.size());
    SecureZero(m_directoryKey.data(), m_directoryKey.size());
    SecureZero(m_namesKey.data(), m_namesKey.size());
}

std::shared_ptr<const TArchiveKeys> TArchiveKeys::Create(const std::string& Password, const TArgon2Params& Params,
                                                         TKeyRecord& Record) {
    // The master is held in a TWipedKey, so this local copy is wiped on every return, including
    // after a failed wrap.
    TWipedKey master;
    FillSecureRandom(master.Bytes.data(), master.Bytes.size());
    Record = TKeyRecord();
    Record.Params = Params;
    if (!Wrap(Password, master.Bytes, Record)) return nullptr;
    return std::shared_ptr<const TArchiveKeys>(new TArchiveKeys(master.Bytes));
}

std::shared_ptr<const TArchiveKeys> TArchiveKeys::Unlock(const std::string& Password, const TKeyRecord& Record) {
    TWipedKey key;
    if (!DerivePasswordKey(Password, Record, key)) return nullptr;
    const std::vector<uint8_t> bytes = Record.Bytes();
    TWipedKey master;
    // A wrong password and a changed record header both make the tag check fail, and both give
    // null.
    if (!AeadOpen(key.Bytes.data(), Record.WrapNonce.data(), bytes.data(), TKeyRecord::WrappedOffset,
                  Record.WrappedKey.data(), Record.WrappedKey.size(), master.Bytes.data()))
        return nullptr;
    return std::shared_ptr<const TArchiveKeys>(new TArchiveKeys(master.Bytes));
}

bool TArchiveKeys::Rewrap(const std::string& Password, const TArgon2Params& Params, TKeyRecord& Record) const {
    // The new record is built apart and assigned only on success, so a failed wrap leaves the
    // caller's record as it was; the directory MAC is carried over.
    TKeyRecord fresh;
    fresh.Params = Params;
    fresh.DirectoryMac = Record.DirectoryMac;
    if (!Wrap(Password, m_master, fresh)) return false;
    Record = fresh;
    return true;
}

TItemKey TArchiveKeys::ItemKey(const TItemId& Id) const {
    uint8_t out[36];
    // HKDF gives 36 bytes with the item id as salt: the first 32 are the item key and the last 4
    // are the little-endian CRC mask.
    HkdfSha256(m_master.data(), m_master.size(), Id.data(), Id.size(), kItemInfo, out, sizeof out);
    TItemKey key;
    std::memcpy(key.Key.data(), out, 32);
    key.CrcMask = LoadLE32(out + 32);
    key.Id = Id;
    SecureZero(out, sizeof out);
    return key;
}

std::vector<uint8_t> TArchiveKeys::SealNames(const TItemId& Id, const std::vector<uint8_t>& Plain) const {
    // The layout is a 24-byte random nonce, the ciphertext, then the 16-byte tag; using the item
    // id as associated data ties the names to their item.
    std::vector<uint8_t> out(kAeadNonceSize + Plain.size() + kAeadTagSize);
    FillSecureRandom(out.data(), kAeadNonceSize);
    if (!AeadSeal(m_namesKey.data(), out.data(), Id.data(), Id.size(), Plain.data(), Plain.size(),
                  out.data() + kAeadNonceSize))
        throw std::runtime_error("the names of an item could not be encrypted");
    return out;
}

std::optional<std::vector<uint8_t>> TArchiveKeys::OpenNames(const TItemId& Id, const uint8_t* Sealed, size_t Size) const {
    // Anything shorter than a nonce and a tag is refused; for example, a 40-byte input passes and
    // yields empty plain names.
    if (Size < kAeadNonceSize + kAeadTagSize) return std::nullopt;
    std::vector<uint8_t> plain(Size - kAeadNonceSize - kAeadTagSize);
    if (!AeadOpen(m_namesKey.data(), Sealed, Id.data(), Id.size(), Sealed + kAeadNonceSize, Size - kAeadNonceSize,
                  plain.data()))
        return std::nullopt;
    return plain;
}

}  // namespace sorvel
