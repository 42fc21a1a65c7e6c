/*
 * Tests for the digest classes built by name through CreateHash, and for SipHash24. Each digest is
 * taken by Reset, Update, Finish and then reading DigestSize bytes from Digest. Known-answer rows
 * fix digests for given messages. Splitting the input into pieces, resetting, and passing a
 * negative size must not change a digest, and SipHash24 is checked against published values.
 */
#include <gtest/gtest.h>

#include "KnownAnswers.h"
#include "coding/hash/SipHash.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// Reset comes first, so one hash object can be reused for any number of digests.
std::vector<uint8_t> DigestOf(THash& h, const std::vector<uint8_t>& data) {
    h.Reset();
    h.Update(data.data(), int32_t(data.size()));
    h.Finish();
    return {h.Digest(), h.Digest() + h.DigestSize()};
}

}  // namespace

class HashKnownAnswer : public testing::TestWithParam<TVectorRow> {};

TEST_P(HashKnownAnswer, Digest) {
    const auto& f = GetParam().Fields;
    // Each row has three fields: the class name, the message as hex, and the digest as hex.
    ASSERT_EQ(f.size(), 3u);
    auto hash = CreateHash(f[0]);
    const auto expected = Hex(f[2]);
    ASSERT_EQ(size_t(hash->DigestSize()), expected.size());
    EXPECT_EQ(DigestOf(*hash, Hex(f[1])), expected);
}

INSTANTIATE_TEST_SUITE_P(Vectors, HashKnownAnswer, testing::ValuesIn(ReadVectors("hash_vectors.txt")), RowName);

TEST(Hash, VectorFileIsComplete) { EXPECT_GE(ReadVectors("hash_vectors.txt").size(), 19u); }

// Pieces that start, fill and overrun the 64-byte buffer, around every padding boundary (55, 56, 64 bytes).
TEST(Hash, PiecewiseUpdateEqualsOneUpdate) {
    std::vector<uint8_t> data(200);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 37 + 11);
    for (const char* name : {"THash_MD4", "THash_RipeMD128", "THash_RipeMD256"}) {
        auto whole = CreateHash(name), pieces = CreateHash(name);
        // Lengths 0 through 200 include empty input and lengths of one, two and three 64-byte
        // blocks.
        for (size_t len : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 200u}) {
            const std::vector<uint8_t> part(data.begin(), data.begin() + long(len));
            for (size_t step : {1u, 7u, 63u, 64u, 65u}) {
                pieces->Reset();
                // When len is 0, no Update is called, so the result is the digest of empty input.
                for (size_t at = 0; at < len; at += step)
                    pieces->Update(part.data() + at, int32_t(std::min(step, len - at)));
                pieces->Finish();
                const std::vector<uint8_t> got(pieces->Digest(), pieces->Digest() + pieces->DigestSize());
                EXPECT_EQ(got, DigestOf(*whole, part)) << name << " length " << len << " step " << step;
            }
        }
    }
}

TEST(Hash, ResetStartsOverAndNegativeSizeAddsNothing) {
    auto h = CreateHash("THash_RipeMD128");
    const auto abc = DigestOf(*h, Bytes("abc"));
    h->Reset();
    h->Update("abc", 3);
    // An Update with a negative size must add nothing, so the digest equals that of "abc" alone.
    h->Update("zzz", -5);
    h->Finish();
    EXPECT_EQ(std::vector<uint8_t>(h->Digest(), h->Digest() + 16), abc);
}

// The published vectors: key 00 01 .. 0f, message 00 01 .. (n-1) for n bytes.
TEST(SipHash, PublishedVectors) {
    // Each key word holds eight key bytes in little-endian order. The low word 0x0706050403020100
    // is bytes 00..07.
    const TSipKey key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
    uint8_t message[15];
    for (int i = 0; i < 15; ++i) message[i] = uint8_t(i);
    EXPECT_EQ(SipHash24(key, message, 0), 0x726fdb47dd0e0e31ULL);
    EXPECT_EQ(SipHash24(key, message, 1), 0x74f839c593dc67fdULL);
    EXPECT_EQ(SipHash24(key, message, 15), 0xa129ca6149be45e5ULL);
}
