// The full truncation and corruption sweeps: every length and every offset.
#include <iostream>

#include "hostile/DamageSweep.h"

using namespace sorvel;
using namespace sorvel::test;

TEST(DamageSweepFull, TruncatedAtEveryLength) {
    TTestDir dir;
    std::cout << "archives of " << EveryMethodArchive(dir).Bytes.size() << " and " << ZipToolArchive(dir).Bytes.size()
              << " bytes\n";
    TruncationSweep(dir, EveryMethodArchive(dir), 1);
    TSweepArchive zip = ZipToolArchive(dir);
    if (!zip.Bytes.empty()) TruncationSweep(dir, zip, 1);
}

TEST(DamageSweepFull, OneByteFlippedAtEveryOffset) {
    TTestDir dir;
    CorruptionSweep(dir, EveryMethodArchive(dir), 1);
    TSweepArchive zip = ZipToolArchive(dir);
    if (!zip.Bytes.empty()) CorruptionSweep(dir, zip, 1);
}
