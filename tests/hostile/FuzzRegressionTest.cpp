// Inputs that once broke a reader (found by fuzzing or by hand), kept as files named after the fault in
// tests/data/hostile/: each must end in a clear error or in sound items, in bounded time and memory.
#include <gtest/gtest.h>

#include <filesystem>

#include "hostile/HostileProbe.h"

using namespace sorvel;
using namespace sorvel::test;

TEST(FuzzRegression, EveryKeptInputEndsCleanly) {
    const std::filesystem::path dir = std::filesystem::path(SORVEL_TEST_DATA_DIR) / "hostile";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        ++inputs;
        TTestDir scratch;
        const std::string copy = scratch / "input.kvx";
        std::filesystem::copy_file(entry.path(), copy);
        const TProbed p = ProbeFile(copy, "fuzz-password");
        EXPECT_LT(p.Seconds, 10.0) << entry.path().filename();
        EXPECT_LT(p.LargestAllocation, size_t(96) << 20) << entry.path().filename();
        if (!p.Result.Opened) {
            EXPECT_FALSE(p.Result.OpenError.empty()) << entry.path().filename();
        }
        for (const probe::TProbeItem& item : p.Result.Items)
            EXPECT_TRUE(item.Decoded || item.Skipped || !item.Error.empty()) << entry.path().filename();
    }
    RecordProperty("inputs", inputs);
    // A missing or emptied folder must not pass as "every input ended cleanly".
    EXPECT_GE(inputs, 10) << "kept inputs in " << dir;
}
