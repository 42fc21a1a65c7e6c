// The full truncation and corruption sweeps: every length and every offset.
#include <iostream>

#include "hostile/DamageSweep.h"

using namespace sorvel;
using namespace sorvel::test;

TEST(DamageSweepFull, TruncatedAtEveryLength) {
    TTestDir dir;
    // Printed so the log shows how many probes the sweep below runs, one per length.
    std::cout << "archive of " << EveryMethodArchive(dir).Bytes.size() << " bytes\n";
    // Step 1 makes SweepPositions yield every length from 0 to size-1, so the whole archive itself
    // is not probed here.
    TruncationSweep(dir, EveryMethodArchive(dir), 1);
}

TEST(DamageSweepFull, OneByteFlippedAtEveryOffset) {
    TTestDir dir;
    // Each offset is flipped in its own copy, so every probe carries exactly one damaged byte.
    CorruptionSweep(dir, EveryMethodArchive(dir), 1);
}

TEST(DamageSweepFull, ZipTruncatedAtEveryLength) {
    if (!ZipToolPresent()) GTEST_SKIP() << "no zip on this system";
    TTestDir dir;
    const TSweepArchive zip = ZipToolArchive(dir);
    ASSERT_FALSE(zip.Bytes.empty());
    TruncationSweep(dir, zip, 1);
}

TEST(DamageSweepFull, ZipOneByteFlippedAtEveryOffset) {
    if (!ZipToolPresent()) GTEST_SKIP() << "no zip on this system";
    TTestDir dir;
    const TSweepArchive zip = ZipToolArchive(dir);
    ASSERT_FALSE(zip.Bytes.empty());
    CorruptionSweep(dir, zip, 1);
}
