/*
 * Tests the cipher classes, created by name through CreateCipher, against known-answer rows from
 * vector files and against their own rules. These rules cover key cutting and padding, negative
 * and empty key sizes, the refusal to work before keying, the IV and feedback state after Init and
 * InitKey, and how EncryptBytes/DecryptBytes carry a chain from one call to the next. The encrypt
 * and decrypt sides use separate objects, because each call moves the chain. Further tests cover
 * partial blocks, in-place coding, rekeying, Wipe, and the choice of hash class for password keys.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "KnownAnswers.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// The output has the input's size. The call continues the chain of `c`, so two calls on one object
// differ from one call on a fresh object.
std::vector<uint8_t> Encrypt(TCipher& c, const std::vector<uint8_t>& plain) {
    std::vector<uint8_t> out(plain.size());
    c.EncryptBytes(plain.data(), out.data(), int32_t(plain.size()));
    return out;
}

std::vector<uint8_t> Decrypt(TCipher& c, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(data.size());
    c.DecryptBytes(data.data(), out.data(), int32_t(data.size()));
    return out;
}

// No IV source is passed, so the vector becomes the encryption of an all-0xFF block, as
// VectorAfterInitAndInitKey checks.
void InitBytes(TCipher& c, const std::vector<uint8_t>& key) { c.Init(key.data(), int32_t(key.size()), nullptr); }

// True for an empty span.
bool AllBytes(std::span<const uint8_t> s, uint8_t v) {
    return std::all_of(s.begin(), s.end(), [v](uint8_t b) { return b == v; });
}

}  // namespace

// Key = the class name, vector = E(all 0xFF), one call over the 32-byte pattern.
class CipherNamedKey : public testing::TestWithParam<TVectorRow> {};

TEST_P(CipherNamedKey, EncryptsPatternAndDecryptsBack) {
    // Fields: the class name, which is also used as the key bytes, then the plaintext hex and the
    // expected hex.
    const auto& f = GetParam().Fields;
    ASSERT_EQ(f.size(), 3u);
    const auto plain = Hex(f[1]), expected = Hex(f[2]);
    auto enc = CreateCipher(f[0]);
    InitBytes(*enc, Bytes(f[0]));
    EXPECT_EQ(Encrypt(*enc, plain), expected);
    // A fresh object is used because decryption must start from the same chain state that
    // encryption started from.
    auto dec = CreateCipher(f[0]);
    InitBytes(*dec, Bytes(f[0]));
    EXPECT_EQ(Decrypt(*dec, expected), plain);
}

INSTANTIATE_TEST_SUITE_P(Vectors, CipherNamedKey, testing::ValuesIn(ReadVectors("cipher_named_key_vectors.txt")),
                         RowName);

// Block-level results of the standards, block by block.
class CipherEcb : public testing::TestWithParam<TVectorRow> {};

TEST_P(CipherEcb, EncryptsAndDecryptsEachBlock) {
    // Fields: the class name, the key hex, the plaintext hex and the expected hex.
    const auto& f = GetParam().Fields;
    ASSERT_EQ(f.size(), 4u);
    auto c = CreateCipher(f[0]);
    InitBytes(*c, Hex(f[1]));
    const auto plain = Hex(f[2]), expected = Hex(f[3]);
    const size_t b = size_t(c->BlockSize());
    // The plaintext must be whole blocks, so the loop never reads past the end.
    ASSERT_EQ(plain.size() % b, 0u);
    ASSERT_EQ(plain.size(), expected.size());
    for (size_t at = 0; at < plain.size(); at += b) {
        std::vector<uint8_t> block(plain.begin() + long(at), plain.begin() + long(at + b));
        // EncryptBlock codes one block in place with no chain. The decrypt that follows must
        // restore the plaintext block.
        c->EncryptBlock(block.data());
        EXPECT_EQ(block, std::vector<uint8_t>(expected.begin() + long(at), expected.begin() + long(at + b)))
            << "block " << at / b;
        c->DecryptBlock(block.data());
        EXPECT_EQ(block, std::vector<uint8_t>(plain.begin() + long(at), plain.begin() + long(at + b)));
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, CipherEcb, testing::ValuesIn(ReadVectors("cipher_ecb_vectors.txt")), RowName);

// These counts catch a truncated or missing vector file, which would otherwise just yield fewer
// test instances.
TEST(Cipher, VectorFilesAreComplete) {
    EXPECT_EQ(ReadVectors("cipher_named_key_vectors.txt").size(), 7u);
    EXPECT_GE(ReadVectors("cipher_ecb_vectors.txt").size(), 23u);
}

TEST(Cipher, ClassConstants) {
    struct Row { const char* name; int32_t block, key; uint32_t context; };
    // TCipher_3TDES has a 24-byte block, unlike 3DES's 8.
    for (const Row& r : {Row{"TCipher_Rijndael", 16, 32, 480}, Row{"TCipher_Blowfish", 8, 56, 4168},
                         Row{"TCipher_1DES", 8, 8, 256}, Row{"TCipher_3DES", 8, 24, 768},
                         Row{"TCipher_3TDES", 24, 24, 768}, Row{"TCipher_Twofish", 16, 32, 4256},
                         Row{"TCipher_Square", 16, 16, 288}}) {
        auto c = CreateCipher(r.name);
        EXPECT_STREQ(c->ClassName(), r.name);
        EXPECT_EQ(c->BlockSize(), r.block) << r.name;
        EXPECT_EQ(c->KeySize(), r.key) << r.name;
        EXPECT_EQ(c->ContextSize(), r.context) << r.name;
    }
}

TEST(Cipher, Rijndael32ByteKeyUsesOwnExpansion) {
    TCipher_Rijndael c;
    InitBytes(c, std::vector<uint8_t>(32, 0));
    // A 32-byte key gives 14 rounds. Round keys 0 and 1 are the two halves of the all-zero key.
    EXPECT_EQ(c.Rounds(), 14);
    const auto rk = [&](int i) {
        const auto k = c.RoundKey(i);
        return std::vector<uint8_t>(k.begin(), k.end());
    };
    // Round keys 0..2 are those of AES-256; round key 3 differs (AES-256 has AAFBFBFB four times).
    EXPECT_EQ(rk(0), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(rk(1), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(rk(2), Hex("62636363626363636263636362636363"));
    EXPECT_EQ(rk(3), Hex("C8989898AAFBFBFBC8989898AAFBFBFB"));
}

TEST(Cipher, TwofishDoesNotGiveThePublishedValues) {
    TCipher_Twofish c;
    InitBytes(c, std::vector<uint8_t>(16, 0));
    std::vector<uint8_t> block(16, 0);
    c.EncryptBlock(block.data());
    // Decrypting must still invert encrypting, even though the result differs from the standard's.
    EXPECT_NE(block, Hex("9F589F5CF6122C32B6BFEC2F2AE8C35A"));  // the standard's 128-bit all-zero result
    c.DecryptBlock(block.data());
    EXPECT_EQ(block, std::vector<uint8_t>(16, 0));
}

TEST(Cipher, ShortKeysArePaddedAndLongKeysCut) {
    std::vector<uint8_t> longKey(70);
    // A 70-byte key pattern, longer than any KeySize in ClassConstants. The byte cast keeps only
    // the low 8 bits of i * 29.
    for (size_t i = 0; i < longKey.size(); ++i) longKey[i] = uint8_t(0xC3 ^ (i * 29));
    const std::vector<uint8_t> plain(48, 0x5A);
    for (const auto& name : CipherClassNames()) {
        auto a = CreateCipher(name), b = CreateCipher(name);
        InitBytes(*a, longKey);
        // The first half of the test: a key longer than KeySize must act like its first KeySize
        // bytes.
        InitBytes(*b, std::vector<uint8_t>(longKey.begin(), longKey.begin() + a->KeySize()));
        EXPECT_EQ(Encrypt(*a, plain), Encrypt(*b, plain)) << name << ": a key longer than KeySize is cut";
        if (name == "TCipher_Blowfish") continue;  // Blowfish cycles the key bytes instead of padding them
        std::vector<uint8_t> shortKey(longKey.begin(), longKey.begin() + 5), padded = shortKey;
        // A 5-byte key must act like itself zero-padded to KeySize, or to 16 when KeySize is
        // larger. That gives 8 bytes for TCipher_1DES, and 16 for TCipher_Rijndael's 32.
        padded.resize(size_t(a->KeySize() <= 16 ? a->KeySize() : 16), 0);
        InitBytes(*a, shortKey);
        InitBytes(*b, padded);
        EXPECT_EQ(Encrypt(*a, plain), Encrypt(*b, plain)) << name << ": a short key is zero-padded";
    }
}

TEST(Cipher, NegativeKeySizeCountsAsEmptyKey) {
    for (const auto& name : CipherClassNames()) {
        auto a = CreateCipher(name), b = CreateCipher(name);
        const uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        // A negative length must act like no key at all.
        a->Init(key, -4, nullptr);
        b->Init(nullptr, 0, nullptr);
        EXPECT_EQ(Encrypt(*a, std::vector<uint8_t>(40, 1)), Encrypt(*b, std::vector<uint8_t>(40, 1))) << name;
    }
}

TEST(Cipher, UnkeyedObjectRefusesToCode) {
    TCipher_Blowfish c;
    // Before Init, both the IV and the feedback hold 0xFF in every byte.
    EXPECT_TRUE(AllBytes(c.IV(), 0xFF));
    EXPECT_TRUE(AllBytes(c.Feedback(), 0xFF));
    uint8_t buf[8] = {};
    try {
        c.EncryptBytes(buf, buf, 8);
        FAIL() << "no exception";
    } catch (const ECipherException& e) {
        // Error code 3 and this exact message are expected.
        EXPECT_EQ(e.ErrorCode(), 3);
        EXPECT_STREQ(e.what(), "TCipher_Blowfish is not initialized call Init() or InitKey() before.");
    }
    EXPECT_THROW(c.DecryptBytes(buf, buf, 8), ECipherException);
}

TEST(Cipher, VectorAfterInitAndInitKey) {
    TCipher_Square c, reference;
    const std::vector<uint8_t> key = Bytes("0123456789abcdef");
    InitBytes(c, key);
    InitBytes(reference, key);
    std::vector<uint8_t> ff(16, 0xFF);
    reference.EncryptBlock(ff.data());
    // Without an IV source, the IV and the feedback both equal E(all 0xFF) under the same key.
    EXPECT_TRUE(std::equal(c.IV().begin(), c.IV().end(), ff.begin()));  // no IV source: E(all 0xFF)
    EXPECT_TRUE(std::equal(c.Feedback().begin(), c.Feedback().end(), ff.begin()));
    EXPECT_TRUE(c.GetFlag(TCipher::Initialized));
    EXPECT_FALSE(c.GetFlag(TCipher::KeyFromPassword));

    // InitKey, given the object's own current vector as its IV source, leaves that vector all 0xFF
    // and sets KeyFromPassword as well as Initialized.
    c.InitKey("password", c.IV().data());  // its own vector as source: stays all 0xFF
    EXPECT_TRUE(AllBytes(c.IV(), 0xFF));
    EXPECT_TRUE(AllBytes(c.Feedback(), 0xFF));
    EXPECT_TRUE(c.GetFlag(TCipher::Initialized));
    EXPECT_TRUE(c.GetFlag(TCipher::KeyFromPassword));
}

TEST(Cipher, InitKeyLeavesNoPlainKeyInTheHashObject) {
    TCipher_Rijndael c;
    c.SetHashClass(&THash_RipeMD128::Create);
    c.InitKey("password", nullptr);
    auto h = THash_RipeMD128::Create();
    h->Update("password", 8);
    h->Finish();
    THash& held = c.GetHashObject();
    // The hash object no longer holds the password's digest, even though the next lines show that
    // digest was the key.
    EXPECT_NE(std::vector<uint8_t>(held.Digest(), held.Digest() + 16), std::vector<uint8_t>(h->Digest(), h->Digest() + 16));
    // The key itself is that digest: keying by bytes gives the same cipher.
    TCipher_Rijndael byBytes;
    // The RipeMD128 digest is 16 bytes. Keying by those bytes must give the same cipher as InitKey
    // did.
    byBytes.Init(h->Digest(), 16, nullptr);
    EXPECT_EQ(Encrypt(c, std::vector<uint8_t>(32, 7)), Encrypt(byBytes, std::vector<uint8_t>(32, 7)));
}

TEST(Cipher, ZeroBytesLeaveTheChainAlone) {
    TCipher_Twofish c;
    InitBytes(c, Bytes("k"));
    const std::vector<uint8_t> before(c.Feedback().begin(), c.Feedback().end());
    // A zero count, and below a negative one, must leave the feedback untouched even with null
    // buffers.
    c.EncryptBytes(nullptr, nullptr, 0);
    c.DecryptBytes(nullptr, nullptr, -3);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), c.Feedback().begin()));
}

TEST(Cipher, ChainCarriesOverBetweenCalls) {
    std::vector<uint8_t> plain(40);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i);
    const std::vector<uint8_t> key = Bytes("carry-over");
    auto coded = [&](std::initializer_list<size_t> parts, bool decrypt, const std::vector<uint8_t>& in) {
        TCipher_Blowfish c;
        InitBytes(c, key);
        std::vector<uint8_t> out(in.size());
        size_t at = 0;
        for (size_t n : parts) {
            if (decrypt) c.DecryptBytes(in.data() + at, out.data() + at, int32_t(n));
            else c.EncryptBytes(in.data() + at, out.data() + at, int32_t(n));
            at += n;
        }
        return out;
    };
    const auto whole = coded({40}, false, plain);
    // 16 bytes is two whole Blowfish blocks, so splitting there matches a single call.
    EXPECT_EQ(coded({16, 24}, false, plain), whole);
    // Splitting at 20, mid-block, changes the output. Decryption must then use the same split to
    // recover the plaintext.
    EXPECT_NE(coded({20, 20}, false, plain), whole);  // the first partial block moves the chain by a keystream step
    EXPECT_EQ(coded({16, 24}, true, whole), plain);
    EXPECT_EQ(coded({20, 20}, true, coded({20, 20}, false, plain)), plain);
}

TEST(Cipher, PartialBlockIsKeystreamOnly) {
    TCipher_Rijndael enc, dec;
    InitBytes(enc, Bytes("partial"));
    InitBytes(dec, Bytes("partial"));
    const std::vector<uint8_t> plain = {1, 2, 3, 4, 5};
    std::vector<uint8_t> buf = plain;
    // The 0xEE bytes past the five input bytes must survive the call.
    buf.resize(16, 0xEE);  // bytes past the input must stay untouched
    enc.EncryptBytes(buf.data(), buf.data(), 5);
    EXPECT_TRUE(std::all_of(buf.begin() + 5, buf.end(), [](uint8_t b) { return b == 0xEE; }));
    std::vector<uint8_t> ks(enc.IV().begin(), enc.IV().end());
    // The keystream is the block encryption of the IV. The five coded bytes must be the plaintext
    // XOR that keystream.
    enc.EncryptBlock(ks.data());
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(buf[i], plain[i] ^ ks[i]);
    dec.DecryptBytes(buf.data(), buf.data(), 5);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 5), plain);
}

TEST(Cipher, SeparateDestinationEqualsInPlace) {
    for (const auto& name : CipherClassNames()) {
        auto a = CreateCipher(name), b = CreateCipher(name);
        InitBytes(*a, Bytes("same"));
        InitBytes(*b, Bytes("same"));
        std::vector<uint8_t> plain(77);
        // 77 bytes is not a multiple of any block size, so the partial tail is also coded both in
        // place and to a separate buffer.
        for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 5);
        std::vector<uint8_t> inPlace = plain;
        a->EncryptBytes(inPlace.data(), inPlace.data(), int32_t(inPlace.size()));
        EXPECT_EQ(Encrypt(*b, plain), inPlace) << name;
    }
}

TEST(Cipher, RekeyStartsFromScratch) {
    // A 32-byte Rijndael key (14 rounds) followed by a 16-byte one (10 rounds), and a used chain.
    TCipher_Rijndael reused, fresh;
    InitBytes(reused, std::vector<uint8_t>(32, 0x77));
    // The chain is moved first, so any state left over from the first key would show in the
    // comparison.
    Encrypt(reused, std::vector<uint8_t>(37, 1));
    InitBytes(reused, Bytes("sixteen byte key"));
    InitBytes(fresh, Bytes("sixteen byte key"));
    // Rekeying with 16 bytes must drop the round count to 10 and match a fresh object.
    EXPECT_EQ(reused.Rounds(), 10);
    EXPECT_EQ(Encrypt(reused, std::vector<uint8_t>(40, 9)), Encrypt(fresh, std::vector<uint8_t>(40, 9)));
}

TEST(Cipher, WipeClearsKeyAndChain) {
    for (const auto& name : CipherClassNames()) {
        auto c = CreateCipher(name);
        InitBytes(*c, Bytes("wipe me"));
        Encrypt(*c, std::vector<uint8_t>(30, 3));
        c->Wipe();
        // Wipe zeroes the context, resets both vectors to 0xFF, clears Initialized, and makes
        // coding throw again.
        EXPECT_TRUE(std::all_of(c->Context().begin(), c->Context().end(), [](uint32_t w) { return w == 0; })) << name;
        EXPECT_TRUE(AllBytes(c->IV(), 0xFF));
        EXPECT_TRUE(AllBytes(c->Feedback(), 0xFF));
        EXPECT_FALSE(c->GetFlag(TCipher::Initialized));
        EXPECT_THROW(Encrypt(*c, std::vector<uint8_t>(8)), ECipherException);
    }
}

TEST(Cipher, HashClassSelection) {
    TCipher_Blowfish c;
    // The default hash class is RipeMD256, with a 32-byte digest.
    EXPECT_EQ(c.HashClass(), &THash_RipeMD256::Create);  // the default
    THash* first = &c.GetHashObject();
    EXPECT_EQ(first->DigestSize(), 32);
    c.SetHashClass(&THash_RipeMD256::Create);
    // Setting the same class again keeps the existing hash object. Setting nullptr later falls
    // back to the default class.
    EXPECT_EQ(&c.GetHashObject(), first);  // the same class keeps the object
    c.SetHashClass(&THash_RipeMD128::Create);
    EXPECT_EQ(c.GetHashObject().DigestSize(), 16);
    c.SetHashClass(nullptr);
    EXPECT_EQ(c.HashClass(), &THash_RipeMD256::Create);
}
