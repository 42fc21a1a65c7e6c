// The full truncation and corruption sweeps: every length and every offset.
#include "hostile/DamageSweep.h"

using namespace sorvel;
using namespace sorvel::test;

TEST(DamageSweepFull, TruncatedAtEveryLength) {
    TTestDir dir;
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
