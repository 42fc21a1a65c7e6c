// The protected mode's primitives and key hierarchy against the known answers beside its description,
// computed there by another implementation from the description alone.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "coding/ProtectedVectors.h"
#include "coding/protect/AeadBlock.h"
#include "coding/protect/ArchiveKeys.h"
#include "coding/protect/Argon2Key.h"
#include "coding/protect/Hkdf.h"
#include "coding/protect/HmacSha256.h"

namespace sorvel {
namespace {

using test::Unhex;

// Loads the vectors file once per test object; each accessor re-parses its values from V on every
// call.
struct TVectors {
    std::map<std::string, std::string> V = test::ProtectedVectors();
    std::vector<uint8_t> Bytes(const std::string& name) { return Unhex(V.at(name)); }
    std::string Password() { return test::VectorPassword(V); }
    TKeyRecord Record() { return test::VectorRecord(V); }
    TItemId Id() { return test::VectorItemId(V); }
    TBlockBinding Binding() {
        TBlockBinding b;
        unsigned final = 0, algorithm = 0, mode = 0;
        // The binding is six space-separated decimal fields in this order: index, final flag,
        // plain size, block size, algorithm and mode; the flag, algorithm and mode go through
        // unsigned temporaries and are then narrowed to bool and uint8_t.
        std::sscanf(V.at("block_binding").c_str(), "%lu %u %lu %u %u %u", &b.Index, &final, &b.PlainSize,
                    &b.BlockSize, &algorithm, &mode);
        b.Final = final != 0;
        b.Algorithm = uint8_t(algorithm);
        b.Mode = uint8_t(mode);
        return b;
    }
};

TEST(ProtectionKnownAnswers, Argon2idKeyFromPasswordSaltAndCost) {
    TVectors v;
    const TKeyRecord r = v.Record();
    std::array<uint8_t, 32> key{};
    // The 32-byte key derived from the password, the record's salt and its cost parameters must
    // equal password_key.
    ASSERT_TRUE(Argon2idKey(v.Password(), r.Salt.data(), r.Params, key.data(), key.size()));
    EXPECT_EQ(std::vector<uint8_t>(key.begin(), key.end()), v.Bytes("password_key"));
}

// RFC 5869, test case 1 (SHA-256).
TEST(ProtectionKnownAnswers, HkdfSha256Rfc5869) {
    // Input key of 22 bytes of 0x0b, a 13-byte salt, a 10-byte info string and 42 bytes of output,
    // more than one 32-byte block, so the expand step runs twice.
    const std::vector<uint8_t> ikm(22, 0x0b), salt = Unhex("000102030405060708090a0b0c"),
                               info = Unhex("f0f1f2f3f4f5f6f7f8f9");
    std::vector<uint8_t> out(42);
    // The info bytes are handed over as a string_view of the same bytes, since HkdfSha256 takes
    // its info as text.
    HkdfSha256(ikm.data(), ikm.size(), salt.data(), salt.size(),
               std::string_view(reinterpret_cast<const char*>(info.data()), info.size()), out.data(), out.size());
    EXPECT_EQ(out, Unhex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"));
}

// RFC 4231, test case 2, fed in two pieces.
TEST(ProtectionKnownAnswers, HmacSha256Rfc4231) {
    THmacSha256 mac(reinterpret_cast<const uint8_t*>("Jefe"), 4);
    // The 28-byte message is split 16 + 12, so the result also checks that Update carries its
    // state from one call to the next.
    mac.Update("what do ya want ", 16);
    mac.Update("for nothing?", 12);
    const auto code = mac.Final();
    EXPECT_EQ(std::vector<uint8_t>(code.begin(), code.end()),
              Unhex("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
}

TEST(ProtectionKnownAnswers, KeyHierarchyBlockAndNames) {
    TVectors v;
    // Unlock yields an optional-like result: empty on failure, as the wrong-password test below
    // relies on.
    const auto keys = TArchiveKeys::Unlock(v.Password(), v.Record());
    ASSERT_TRUE(keys);
    // The directory key is compared over its first 32 bytes.
    EXPECT_EQ(std::vector<uint8_t>(keys->DirectoryKey(), keys->DirectoryKey() + 32), v.Bytes("directory_key"));
    const TItemKey item = keys->ItemKey(v.Id());
    EXPECT_EQ(std::vector<uint8_t>(item.Key.begin(), item.Key.end()), v.Bytes("item_key"));
    // crc_mask is kept in hex in the vectors file, unlike the decimal costs.
    EXPECT_EQ(item.CrcMask, std::stoul(v.V.at("crc_mask"), nullptr, 16));

    const std::vector<uint8_t> plain = v.Bytes("block_plain"), sealed = v.Bytes("block_sealed");
    // Sealed output is the plain block plus kAeadTagSize bytes of tag.
    std::vector<uint8_t> out(plain.size() + kAeadTagSize);
    // Sealing with the vectors' key and binding must give exactly the stored sealed bytes, so the
    // result cannot depend on anything chosen at random.
    ASSERT_TRUE(SealItemBlock(item, v.Binding(), plain.data(), plain.size(), out.data()));
    EXPECT_EQ(out, sealed);
    std::vector<uint8_t> back(plain.size());
    ASSERT_TRUE(OpenItemBlock(item, v.Binding(), sealed.data(), sealed.size(), back.data()));
    EXPECT_EQ(back, plain);

    const std::vector<uint8_t> names = v.Bytes("names_sealed");
    // Names are opened under the archive keys together with the item identifier.
    const auto opened = keys->OpenNames(v.Id(), names.data(), names.size());
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, v.Bytes("names_plain"));
}

// Every change of a block, or of what it is bound to, fails its tag.
TEST(ProtectionKnownAnswers, ABlockOpensOnlyWhereItBelongs) {
    TVectors v;
    const auto keys = TArchiveKeys::Unlock(v.Password(), v.Record());
    ASSERT_TRUE(keys);
    const TItemKey item = keys->ItemKey(v.Id());
    const std::vector<uint8_t> sealed = v.Bytes("block_sealed");
    std::vector<uint8_t> out(sealed.size());
    struct TCase {
        const char* What;
        TBlockBinding Binding;
        size_t FlipBit;  // SIZE_MAX: none
    };
    // Each copy of the binding differs from the true one in a single field.
    TBlockBinding moved = v.Binding(), notLast = v.Binding(), longer = v.Binding(), otherMode = v.Binding();
    moved.Index = 1;
    notLast.Final = false;
    longer.PlainSize += 1;
    otherMode.Mode = 6;
    // Bit 3 falls in the first byte; bit sealed.size() * 8 - 1 is the top bit of the last byte,
    // e.g. for 48 sealed bytes bit 383, byte 47, mask 0x80.
    const TCase cases[] = {{"bit flipped in the data", v.Binding(), 3},
                           {"bit flipped in the tag", v.Binding(), sealed.size() * 8 - 1},
                           {"block moved", moved, SIZE_MAX},
                           {"end mark removed", notLast, SIZE_MAX},
                           {"item size changed", longer, SIZE_MAX},
                           {"coding changed", otherMode, SIZE_MAX}};
    for (const TCase& c : cases) {
        std::vector<uint8_t> bytes = sealed;
        // FlipBit / 8 picks the byte and FlipBit % 8 the bit, so bit 3 is byte 0 with mask 0x08.
        if (c.FlipBit != SIZE_MAX) bytes[c.FlipBit / 8] ^= uint8_t(1u << (c.FlipBit % 8));
        EXPECT_FALSE(OpenItemBlock(item, c.Binding, bytes.data(), bytes.size(), out.data())) << c.What;
    }
    TItemId other = v.Id();
    // One changed bit of the identifier gives another item key, under which the block must not
    // open.
    other[0] ^= 1;
    EXPECT_FALSE(OpenItemBlock(keys->ItemKey(other), v.Binding(), sealed.data(), sealed.size(), out.data()));
}

TEST(ArchiveKeys, WrongPasswordAndChangedRecordUnlockNothing) {
    TVectors v;
    // A password that differs from the vectors' one must not unlock the record.
    EXPECT_FALSE(TArchiveKeys::Unlock("correct horse battery stapler", v.Record()));
    // Only the pass count is changed; the password is the right one, yet Unlock must still fail.
    TKeyRecord cheaper = v.Record();
    cheaper.Params.Passes = 1;  // the parameters are bound to the wrapped key
    EXPECT_FALSE(TArchiveKeys::Unlock(v.Password(), cheaper));
}

TEST(ArchiveKeys, RecordRoundTripsAndRefusesWhatItCannotRead) {
    TVectors v;
    // The serialised record is exactly TKeyRecord::Size bytes, and parsing it and serialising
    // again must give the same bytes.
    const std::vector<uint8_t> bytes = v.Record().Bytes();
    ASSERT_EQ(bytes.size(), TKeyRecord::Size);
    const auto parsed = TKeyRecord::Parse(bytes.data(), bytes.size());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Bytes(), bytes);
    struct TCase {
        size_t Offset;
        uint8_t Value;
    };
    // Version, key derivation, lanes, passes beyond the limit, memory beyond the limit.
    for (const TCase c : {TCase{0, 2}, TCase{1, 2}, TCase{10, 4}, TCase{2, 65}, TCase{9, 0x40}}) {
        // Each case changes a single byte of a valid record, and Parse must then refuse the whole
        // record.
        std::vector<uint8_t> changed = bytes;
        changed[c.Offset] = c.Value;
        EXPECT_FALSE(TKeyRecord::Parse(changed.data(), changed.size())) << c.Offset;
    }
    // A record one byte short is refused too.
    EXPECT_FALSE(TKeyRecord::Parse(bytes.data(), bytes.size() - 1));
}

// Two archives under one password share no key material; a new password keeps the master key.
TEST(ArchiveKeys, FreshSaltAndMasterKeyPerArchiveAndRewrapKeepsTheKeys) {
    // One pass and 64 KiB of memory keep the derivation cheap enough for a unit test.
    const TArgon2Params cheap{1, 64};
    TKeyRecord a, b;
    // Create fills in a new record and returns the keys, and it must pick a fresh salt and master
    // key on each call, even with the same password.
    const auto keysA = TArchiveKeys::Create("same password", cheap, a);
    const auto keysB = TArchiveKeys::Create("same password", cheap, b);
    ASSERT_TRUE(keysA && keysB);
    EXPECT_NE(a.Salt, b.Salt);
    EXPECT_NE(a.WrappedKey, b.WrappedKey);
    TItemId id{};
    // The same item identifier must give different item keys in the two archives.
    EXPECT_NE(keysA->ItemKey(id).Key, keysB->ItemKey(id).Key);
    EXPECT_NE(0, std::memcmp(keysA->DirectoryKey(), keysB->DirectoryKey(), 32));

    TKeyRecord changed = a;
    // Rewrap must give the record a new salt and the new password, while keeping the item keys:
    // after it, the old password unlocks nothing and the new one yields the same key for the same
    // identifier.
    ASSERT_TRUE(keysA->Rewrap("new password", cheap, changed));
    EXPECT_NE(changed.Salt, a.Salt);
    EXPECT_FALSE(TArchiveKeys::Unlock("same password", changed));
    const auto again = TArchiveKeys::Unlock("new password", changed);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ItemKey(id).Key, keysA->ItemKey(id).Key);
}

TEST(Argon2Key, RefusesCostsBeyondWhatAReaderAccepts) {
    uint8_t salt[16] = {}, out[32];
    // Zero passes, 65 passes, 7 KiB of memory and one KiB above kArgon2MaxMemoryKiB must each be
    // refused before any key is made.
    for (const TArgon2Params p : {TArgon2Params{0, 64}, TArgon2Params{65, 64}, TArgon2Params{1, 7},
                                  TArgon2Params{1, kArgon2MaxMemoryKiB + 1}})
        EXPECT_FALSE(Argon2idKey("pw", salt, p, out, sizeof out)) << p.Passes << "/" << p.MemoryKiB;
}

}  // namespace
}  // namespace sorvel
