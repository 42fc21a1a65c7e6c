// The truncation and corruption sweeps on a sample of lengths and offsets (the full sweeps are in
// DamageSweep_large.cpp).
#include "hostile/DamageSweep.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {
constexpr size_t kSampleStep = 41;
}

TEST(DamageSweep, TheUndamagedArchivesDecodeWhole) {
    TTestDir dir;
    for (const TSweepArchive& a : {EveryMethodArchive(dir), ZipToolArchive(dir)}) {
        if (a.Bytes.empty()) continue;
        const TProbed p = ProbeBytes(dir, a.Bytes, kSweepPassword);
        ASSERT_TRUE(p.Result.Opened) << a.Label;
        ASSERT_EQ(p.Result.Items.size(), a.Originals.size()) << a.Label;
        for (const auto& item : p.Result.Items) EXPECT_TRUE(item.Decoded && a.Originals.count(item.Content)) << item.Name;
    }
}

TEST(DamageSweep, TruncatedAtSampledLengths) {
    TTestDir dir;
    TruncationSweep(dir, EveryMethodArchive(dir), kSampleStep);
    TSweepArchive zip = ZipToolArchive(dir);
    if (!zip.Bytes.empty()) TruncationSweep(dir, zip, kSampleStep);
}

TEST(DamageSweep, OneByteFlippedAtSampledOffsets) {
    TTestDir dir;
    CorruptionSweep(dir, EveryMethodArchive(dir), kSampleStep);
    TSweepArchive zip = ZipToolArchive(dir);
    if (!zip.Bytes.empty()) CorruptionSweep(dir, zip, kSampleStep);
}
