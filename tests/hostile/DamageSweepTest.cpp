// The truncation and corruption sweeps on a sample of lengths and offsets (the full sweeps are in
// DamageSweep_large.cpp).
#include "hostile/DamageSweep.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {
// SweepPositions then takes every 41st position plus the first and last 64. A 2000-byte archive
// gives 49 multiples and 128 edge positions, three of them shared, so 174 probes.
constexpr size_t kSampleStep = 41;
}

namespace {

// This is the baseline for the sweeps. Originals is a set, so the item count must equal the number
// of distinct texts, and every item must decode to one of them.
void ExpectWhole(const TTestDir& dir, const TSweepArchive& a) {
    ASSERT_FALSE(a.Bytes.empty()) << a.Label;
    const TProbed p = ProbeBytes(dir, a.Bytes, kSweepPassword);
    ASSERT_TRUE(p.Result.Opened) << a.Label;
    ASSERT_EQ(p.Result.Items.size(), a.Originals.size()) << a.Label;
    for (const auto& item : p.Result.Items) EXPECT_TRUE(item.Decoded && a.Originals.count(item.Content)) << item.Name;
}

}  // namespace

TEST(DamageSweep, TheUndamagedArchiveDecodesWhole) {
    TTestDir dir;
    ExpectWhole(dir, EveryMethodArchive(dir));
}

TEST(DamageSweep, TruncatedAtSampledLengths) {
    TTestDir dir;
    TruncationSweep(dir, EveryMethodArchive(dir), kSampleStep);
}

TEST(DamageSweep, OneByteFlippedAtSampledOffsets) {
    TTestDir dir;
    CorruptionSweep(dir, EveryMethodArchive(dir), kSampleStep);
}

TEST(DamageSweep, TheUndamagedZipArchiveDecodesWhole) {
    // The test is skipped, not failed, when zip cannot be run.
    if (!ZipToolPresent()) GTEST_SKIP() << "no zip on this system";
    TTestDir dir;
    ExpectWhole(dir, ZipToolArchive(dir));
}

TEST(DamageSweep, ZipTruncatedAtSampledLengths) {
    if (!ZipToolPresent()) GTEST_SKIP() << "no zip on this system";
    TTestDir dir;
    const TSweepArchive zip = ZipToolArchive(dir);
    // ZipToolArchive returns empty bytes when zip fails, after reporting its own failure, so stop
    // here rather than sweep nothing.
    ASSERT_FALSE(zip.Bytes.empty());
    TruncationSweep(dir, zip, kSampleStep);
}

TEST(DamageSweep, ZipOneByteFlippedAtSampledOffsets) {
    if (!ZipToolPresent()) GTEST_SKIP() << "no zip on this system";
    TTestDir dir;
    const TSweepArchive zip = ZipToolArchive(dir);
    ASSERT_FALSE(zip.Bytes.empty());
    CorruptionSweep(dir, zip, kSampleStep);
}
