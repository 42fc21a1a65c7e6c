/*
 * Tests for EncryptBuffer, DecryptBuffer and TBufferCipher, keyed by a cipher code and a password.
 * Known-answer rows from encrypt_buffer_vectors.txt fix the exact ciphertext, and round trips
 * cover codes 0..7 at every size from 1 to 100. Further cases check that unknown codes fail and
 * leave the data alone, that each call is independent of earlier ones, how Triple DES handles a
 * tail beyond 24 bytes, and that one TBufferCipher gives the results of fresh calls.
 */
#include <gtest/gtest.h>

#include "KnownAnswers.h"
#include "coding/Encryption.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// Repeatable non-constant bytes: byte i is (i * 131 + 17) mod 256, so byte 0 is 17 and byte 1 is
// 148.
std::vector<uint8_t> Sample(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 131 + 17);
    return v;
}

}  // namespace

class EncryptBufferKnownAnswer : public testing::TestWithParam<TVectorRow> {};

TEST_P(EncryptBufferKnownAnswer, EncryptsAndDecryptsBack) {
    // Each row has four fields: the cipher code in decimal, then the password, the plaintext and
    // the expected ciphertext, each as hex.
    const auto& f = GetParam().Fields;
    ASSERT_EQ(f.size(), 4u);
    const uint8_t code = uint8_t(std::stoi(f[0]));
    const auto pw = Hex(f[1]);
    const std::string password(pw.begin(), pw.end());
    const auto plain = Hex(f[2]), expected = Hex(f[3]);
    std::vector<uint8_t> buf = plain;
    ASSERT_TRUE(EncryptBuffer(code, buf.data(), int32_t(buf.size()), password));
    EXPECT_EQ(buf, expected);
    ASSERT_TRUE(DecryptBuffer(code, buf.data(), int32_t(buf.size()), password));
    EXPECT_EQ(buf, plain);
}

INSTANTIATE_TEST_SUITE_P(Vectors, EncryptBufferKnownAnswer,
                         testing::ValuesIn(ReadVectors("encrypt_buffer_vectors.txt")), RowName);

// The file must hold exactly 8 data rows.
TEST(EncryptBuffer, VectorFileIsComplete) { EXPECT_EQ(ReadVectors("encrypt_buffer_vectors.txt").size(), 8u); }

TEST(EncryptBuffer, RoundTripEveryCodeAndSize) {
    for (uint8_t code = 0; code < 8; ++code)
        for (size_t size = 1; size <= 100; ++size) {
            const auto plain = Sample(size);
            std::vector<uint8_t> buf = plain;
            ASSERT_TRUE(EncryptBuffer(code, buf.data(), int32_t(size), "pass word"));
            // The output is required to differ from the input only from 8 bytes up.
            if (size >= 8) {
                EXPECT_NE(buf, plain) << "code " << int(code) << " size " << size;
            }
            ASSERT_TRUE(DecryptBuffer(code, buf.data(), int32_t(size), "pass word"));
            EXPECT_EQ(buf, plain) << "code " << int(code) << " size " << size;
        }
}

// A code it does not know (the protected mode's 8 included) must never look like a cipher that ran.
TEST(EncryptBuffer, UnknownCodesFail) {
    for (int code : {8, 9, 200, 255}) {
        auto buf = Sample(33);
        EXPECT_FALSE(EncryptBuffer(uint8_t(code), buf.data(), 33, "x"));
        EXPECT_FALSE(DecryptBuffer(uint8_t(code), buf.data(), 33, "x"));
        // A failed call must leave the buffer exactly as it was.
        EXPECT_EQ(buf, Sample(33));
        // Constructing a cipher with an unknown code is allowed, but every Encrypt or Decrypt call
        // on it must then fail.
        TBufferCipher cipher(uint8_t(code), "x");
        EXPECT_FALSE(cipher.Encrypt(buf.data(), 33));
        EXPECT_FALSE(cipher.Decrypt(buf.data(), 33));
    }
}

TEST(EncryptBuffer, EveryCallIsIndependent) {
    // Equal buffers give equal ciphertext, so each block of item data decrypts on its own.
    auto a = Sample(64), b = Sample(64);
    ASSERT_TRUE(EncryptBuffer(caTwofish_256, a.data(), 64, "pw"));
    ASSERT_TRUE(EncryptBuffer(caTwofish_256, b.data(), 64, "pw"));
    EXPECT_EQ(a, b);
}

TEST(EncryptBuffer, KeyHashDependsOnCode) {
    auto a = Sample(16), b = Sample(16);
    ASSERT_TRUE(EncryptBuffer(caRijndael_128, a.data(), 16, "pw"));
    ASSERT_TRUE(EncryptBuffer(caRijndael_256, b.data(), 16, "pw"));
    EXPECT_NE(a, b);  // RIPEMD-128 against RIPEMD-256 key
}

TEST(EncryptBuffer, TripleDesCodesOne24ByteBlockThenAStream) {
    auto thirty = Sample(30), prefix = Sample(24);
    ASSERT_TRUE(EncryptBuffer(caDES_Triple, thirty.data(), 30, "pw"));
    ASSERT_TRUE(EncryptBuffer(caDES_Triple, prefix.data(), 24, "pw"));
    // The first 24 bytes of a 30-byte buffer must equal the encryption of those 24 bytes alone, so
    // the block is coded without regard to the tail.
    EXPECT_EQ(std::vector<uint8_t>(thirty.begin(), thirty.begin() + 24), prefix);
    // The 6-byte tail is keystream: flipping a plaintext bit flips exactly that ciphertext bit.
    auto flipped = Sample(30);
    // Byte 27 falls in the 6-byte tail, bytes 24..29.
    flipped[27] ^= 0x10;
    ASSERT_TRUE(EncryptBuffer(caDES_Triple, flipped.data(), 30, "pw"));
    for (size_t i = 0; i < 30; ++i) EXPECT_EQ(flipped[i] ^ thirty[i], i == 27 ? 0x10 : 0) << i;
}

TEST(EncryptBuffer, WrongPasswordGivesOtherBytesOfTheSameLength) {
    for (uint8_t code = 0; code < 8; ++code) {
        auto buf = Sample(50);
        ASSERT_TRUE(EncryptBuffer(code, buf.data(), 50, "right"));
        ASSERT_TRUE(DecryptBuffer(code, buf.data(), 50, "wrong"));
        // Decrypting with another password still succeeds, but it must not give back the
        // plaintext.
        EXPECT_NE(buf, Sample(50)) << int(code);
    }
}

TEST(EncryptBuffer, InvalidArgumentsFailWithoutThrowing) {
    uint8_t byte = 0x42;
    // A zero size succeeds and writes nothing, even with a null buffer.
    EXPECT_TRUE(EncryptBuffer(caSquare, &byte, 0, "pw"));
    EXPECT_TRUE(EncryptBuffer(caSquare, nullptr, 0, "pw"));
    EXPECT_EQ(byte, 0x42);
    EXPECT_FALSE(EncryptBuffer(caSquare, &byte, -1, "pw"));
    EXPECT_FALSE(DecryptBuffer(caSquare, &byte, -1, "pw"));
    // A null buffer with a non-zero size fails.
    EXPECT_FALSE(EncryptBuffer(caBlowfish, nullptr, 8, "pw"));
    EXPECT_FALSE(DecryptBuffer(caBlowfish, nullptr, 8, "pw"));
    EXPECT_EQ(byte, 0x42);
}

// One key set-up for many buffers: each result is that of a fresh EncryptBuffer/DecryptBuffer, whatever
// the previous buffer's length (partial last blocks move the chain, which the next call must undo).
TEST(BufferCipher, EqualsFreshCallsForEveryCode) {
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7}) {
        TBufferCipher enc(uint8_t(code), "pass word"), dec(uint8_t(code), "pass word");
        // The sizes include partial blocks (37, 5), a zero size and a large buffer, and they come
        // in an order where each follows a different length.
        for (size_t size : {37, 100, 5, 64, 0, 4096}) {
            SCOPED_TRACE(testing::Message() << code << "/" << size);
            std::vector<uint8_t> expected = Sample(size), buf = Sample(size);
            ASSERT_TRUE(EncryptBuffer(uint8_t(code), expected.data(), int32_t(size), "pass word"));
            ASSERT_TRUE(enc.Encrypt(buf.data(), int32_t(size)));
            EXPECT_EQ(buf, expected);
            ASSERT_TRUE(dec.Decrypt(buf.data(), int32_t(size)));
            EXPECT_EQ(buf, Sample(size));
        }
        // A null buffer is refused by a kept cipher just as by the one-call functions.
        EXPECT_FALSE(enc.Encrypt(nullptr, 8));
    }
}
