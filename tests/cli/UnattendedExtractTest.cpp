// Without a terminal a failing item is skipped and reported; every good item is still extracted and the
// run ends with exit 1. --stop-on-error gives back the stop at the first failure.
#include "ArchiveBytes.h"
#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

class UnattendedExtractTest : public CliTest {
protected:
    // a-good, b-damaged (a flipped data byte), c-unsupported (an unknown compression algorithm), d-good.
    void SetUp() override {
        CliTest::SetUp();
        for (const char* name : {"a-good", "b-damaged", "c-unsupported", "d-good"})
            WriteFile(Path(std::string("src/") + name + ".txt"), "MARK-" + std::string(name) + SampleBytes(6000, 5));
        ASSERT_EQ(Cli({"create", "clean.kvx", "--no-password", "-l", "0", "-C", "src", "*"}).Code, 0);
        std::string bytes = ReadFile(Path("clean.kvx"));
        bytes[bytes.find("MARK-b-damaged") + 100] ^= 0x5A;
        // The item data header follows the local header, name and extra field; its byte 20 is the
        // compression algorithm and byte 21 the mode.
        const size_t local = LocalHeaderBefore(bytes, "MARK-c-unsupported");
        const size_t header = local + 30 + Le16(bytes, local + 26) + Le16(bytes, local + 28);
        bytes[header + 20] = char(77);
        bytes[header + 21] = char(6);
        WriteFile(Path("mixed.kvx"), bytes);
    }
};

TEST_F(UnattendedExtractTest, EveryGoodItemIsExtractedAndTheRunFails) {
    const TCliResult r = Cli({"extract", "mixed.kvx", "-o", "out"});
    EXPECT_EQ(r.Code, 1) << Explain(r);
    for (const char* good : {"a-good.txt", "d-good.txt"})
        EXPECT_EQ(ReadFile(Path(std::string("out/") + good)), ReadFile(Path(std::string("src/") + good))) << good;
    EXPECT_FALSE(fs::exists(Path("out/b-damaged.txt")));
    EXPECT_FALSE(fs::exists(Path("out/c-unsupported.txt")));
    EXPECT_NE(r.Err.find("b-damaged.txt:"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("c-unsupported.txt:"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("2 of 4 items not extracted"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("disk is full"), std::string::npos) << r.Err;
}

TEST_F(UnattendedExtractTest, StopOnErrorStopsAtTheFirstFailure) {
    const TCliResult r = Cli({"extract", "mixed.kvx", "-o", "out", "--stop-on-error"});
    EXPECT_EQ(r.Code, 1) << Explain(r);
    EXPECT_FALSE(fs::exists(Path("out/d-good.txt")));
    EXPECT_NE(r.Err.find("b-damaged.txt:"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("c-unsupported.txt:"), std::string::npos) << r.Err;
}

TEST_F(UnattendedExtractTest, TestReportsEachFailureAndFails) {
    const TCliResult r = Cli({"test", "mixed.kvx"});
    EXPECT_EQ(r.Code, 1) << Explain(r);
    EXPECT_NE(r.Out.find("4 items tested, 2 failed"), std::string::npos) << r.Out;
}

}  // namespace
}  // namespace sorvel::clitest
