// Split archives: volumes of the asked size under both naming schemes, read back whole.
#include <nlohmann/json.hpp>

#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

// Each test starts from the same three source files and checks the volumes on disk, then reads the
// set back through its last volume, arc.kvx.
class SplitArchiveTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        // Stored without compression, so the volumes are predictable: about 300 KB of data.
        WriteFile(Path("src/one.bin"), SampleBytes(180000, 11));
        // The three files total 300013 bytes. At no more than 65536 bytes per volume, that needs
        // at least five volumes.
        WriteFile(Path("src/two.bin"), SampleBytes(120000, 12));
        WriteFile(Path("src/three.txt"), "a small file\n");
    }

    // test must pass first, then every extracted file must match its source byte for byte, so the
    // volumes joined again give back the data.
    void ExpectExtractsWhole() {
        TCliResult r = Cli({"test", "arc.kvx", "-p", "pw"});
        EXPECT_EQ(r.Code, 0) << Explain(r);
        r = Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out"});
        ASSERT_EQ(r.Code, 0) << Explain(r);
        for (const char* file : {"one.bin", "two.bin", "three.txt"})
            EXPECT_EQ(ReadFile(Path(std::string("out/") + file)), ReadFile(Path(std::string("src/") + file))) << file;
    }
};

TEST_F(SplitArchiveTest, AdvancedNamingNumbersTheVolumes) {
    TCliResult r = Cli({"create", "arc.kvx", "-p", "pw", "-l", "0", "--split", "64k", "-C", "src", "*.*"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    // Advanced naming numbers the earlier volumes arc_001.kvx, arc_002.kvx and so on, while the
    // last volume keeps the name asked for.
    EXPECT_TRUE(fs::exists(Path("arc_001.kvx")));
    EXPECT_TRUE(fs::exists(Path("arc_002.kvx")));
    EXPECT_TRUE(fs::exists(Path("arc.kvx")));
    for (const auto& entry : fs::directory_iterator(Dir())) {
        if (entry.is_regular_file()) {
            // 64k means 65536 bytes, and no volume may exceed it.
            EXPECT_LE(entry.file_size(), 65536u) << entry.path();
        }
    }

    r = Cli({"info", "arc.kvx", "-p", "pw", "--json"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    const nlohmann::json info = nlohmann::json::parse(r.Out);
    // 300013 / 65536 is about 4.6, hence the lower bound of five.
    EXPECT_GE(info["volumes"].get<int>(), 5);
    EXPECT_EQ(info["spanning"], "split");
    ExpectExtractsWhole();
}

TEST_F(SplitArchiveTest, ClassicNamingAndALargerFirstVolume) {
    TCliResult r = Cli({"create", "arc.kvx", "-p", "pw", "-l", "0", "--split", "64k", "--first-volume", "200k",
                        "--naming", "classic", "-C", "src", "*.*"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    ASSERT_TRUE(fs::exists(Path("arc.F01")));
    // The first volume must use its own larger limit: over 64k but within 200k.
    EXPECT_GT(fs::file_size(Path("arc.F01")), 65536u);
    EXPECT_LE(fs::file_size(Path("arc.F01")), 200u * 1024);
    EXPECT_TRUE(fs::exists(Path("arc.F02")));
    // Classic naming uses .F01, .F02 extensions in place of the numbered _001 names.
    EXPECT_FALSE(fs::exists(Path("arc_001.kvx")));
    ExpectExtractsWhole();
}

TEST_F(SplitArchiveTest, VolumeSizesBelow64kAreUsageErrors) {
    // The values 1000 and 63k are below the 64k minimum; lots and 10q cannot be parsed. All four
    // must end with exit code 2.
    for (const char* size : {"1000", "63k", "lots", "10q"}) {
        const TCliResult r = Cli({"create", "arc.kvx", "-p", "pw", "--split", size, "-C", "src", "*.*"});
        EXPECT_EQ(r.Code, 2) << size << "\n" << Explain(r);
    }
    // A rejected size must not leave an archive behind.
    EXPECT_FALSE(fs::exists(Path("arc.kvx")));
}

TEST_F(SplitArchiveTest, ASplitArchiveIsNotChangedAfterwards) {
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-l", "0", "--split", "64k", "-C", "src", "*.*"}).Code, 0);
    // Changing a split archive is refused with exit code 3 and a plain message, and the set must
    // still extract afterwards.
    const TCliResult r = Cli({"add", "arc.kvx", "-p", "pw", "-C", "src", "three.txt"});
    EXPECT_EQ(r.Code, 3) << Explain(r);
    EXPECT_NE(r.Err.find("split archives cannot be changed"), std::string::npos) << r.Err;
    ExpectExtractsWhole();
}

}  // namespace
}  // namespace sorvel::clitest
