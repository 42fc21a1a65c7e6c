// Options of new archives beyond method, level and encryption: a self-extractor stub and Zip64 records.
#include <nlohmann/json.hpp>

#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

// Fixture for creation options: each test starts from the sample tree plus a 5000-byte stub
// beginning with "MZ".
class NewArchiveOptionsTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        MakeTree();
        // 2 + 4998 = 5000 bytes, the length the first test compares the archive's prefix and
        // reported stub_size against.
        WriteFile(Path("stub.bin"), "MZ" + SampleBytes(4998, 21));
    }
    // A failed test run is only recorded, but a failed extraction stops the check, since comparing
    // its files with src would then say nothing.
    void ExpectExtractsWhole(const std::string& archive) {
        TCliResult r = Cli({"test", archive, "-p", "pw"});
        EXPECT_EQ(r.Code, 0) << Explain(r);
        r = Cli({"extract", archive, "-p", "pw", "-o", "out-" + archive});
        ASSERT_EQ(r.Code, 0) << Explain(r);
        for (const char* file : {"a.txt", "b.log", "docs/c.txt", "docs/sub/d.bin"})
            EXPECT_EQ(ReadFile(Path("out-" + archive + "/" + file)), ReadFile(Path(std::string("src/") + file)));
    }
};

TEST_F(NewArchiveOptionsTest, ASelfExtractorStubGoesInFront) {
    const TCliResult r = Cli({"create", "arc.kvx", "-p", "pw", "--sfx", "stub.bin", "-C", "src", "*.*"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    // The archive's first 5000 bytes must equal the stub byte for byte, with the archive data
    // following it.
    EXPECT_EQ(ReadFile(Path("arc.kvx")).substr(0, 5000), ReadFile(Path("stub.bin")));
    const nlohmann::json info = nlohmann::json::parse(Cli({"info", "arc.kvx", "-p", "pw", "--json"}).Out);
    EXPECT_EQ(info["stub_size"], 5000);
    ExpectExtractsWhole("arc.kvx");
}

TEST_F(NewArchiveOptionsTest, ASplitSelfExtractorIsNamedAfterItsExeVolume) {
    TCliResult r = Cli({"create", "arc.kvx", "-p", "pw", "--sfx", "stub.bin", "--split", "64k", "-C", "src", "*.*"});
    // A split self-extractor whose name does not end in .exe is a usage error (exit 2), and the
    // message names the .exe suffix.
    EXPECT_EQ(r.Code, 2) << Explain(r);
    EXPECT_NE(r.Err.find(".exe"), std::string::npos) << r.Err;
    r = Cli({"create", "arc.exe", "-p", "pw", "-l", "0", "--sfx", "stub.bin", "--split", "64k", "-C", "src", "*.*"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    // With the .exe name the volumes come out as arc.DZV and arc_002.exe, and the whole set still
    // extracts.
    EXPECT_TRUE(fs::exists(Path("arc.DZV")));
    EXPECT_TRUE(fs::exists(Path("arc_002.exe")));
    ExpectExtractsWhole("arc.exe");
}

TEST_F(NewArchiveOptionsTest, Zip64RecordsOnRequest) {
    const TCliResult r = Cli({"create", "arc.kvx", "-p", "pw", "--zip64", "always", "-C", "src", "*.*"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    ExpectExtractsWhole("arc.kvx");
    // Both "always" and "never" must give archives that test and extract fully.
    EXPECT_EQ(Cli({"create", "never.kvx", "-p", "pw", "--zip64", "never", "-C", "src", "*.*"}).Code, 0);
    ExpectExtractsWhole("never.kvx");
}

TEST_F(NewArchiveOptionsTest, AnUnreadableStubIsAUsageError) {
    const TCliResult r = Cli({"create", "arc.kvx", "-p", "pw", "--sfx", "missing.bin", "-C", "src", "*.*"});
    EXPECT_EQ(r.Code, 2) << Explain(r);
    // A stub that cannot be read fails before anything is written, so no archive is left behind.
    EXPECT_FALSE(fs::exists(Path("arc.kvx")));
}

}  // namespace
}  // namespace sorvel::clitest
