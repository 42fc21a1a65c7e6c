// Every volume of a split archive is recognised: changes are refused in plain words naming the set, info
// shows the set, a missing volume is named once, and the set still extracts afterwards.
#include <nlohmann/json.hpp>

#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

// big.bin at 260000 bytes, stored at level 0, fills several 64k volumes. extra.txt sits outside
// src so that add has something to try to add.
class SplitVolumeRefusalTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        WriteFile(Path("src/big.bin"), SampleBytes(260000, 21));
        WriteFile(Path("src/small.txt"), "small\n");
        WriteFile(Path("extra.txt"), "extra\n");
    }

    void ExpectSetExtracts() {
        // --overwrite always lets this run after an earlier extraction into out.
        const TCliResult r = Cli({"extract", "vol.kvx", "-p", "pw", "-o", "out", "--overwrite", "always"});
        ASSERT_EQ(r.Code, 0) << Explain(r);
        EXPECT_EQ(ReadFile(Path("out/big.bin")), ReadFile(Path("src/big.bin")));
        EXPECT_EQ(ReadFile(Path("out/small.txt")), "small\n");
    }
};

TEST_F(SplitVolumeRefusalTest, EveryVolumeIsRefusedForChangesWithTheSetNamed) {
    ASSERT_EQ(Cli({"create", "vol.kvx", "-p", "pw", "-l", "0", "--split", "64k", "-C", "src", "*"}).Code, 0);
    std::vector<std::string> volumes;
    // Collects vol_001.kvx, vol_002.kvx and so on until the first number with no file. The last
    // volume keeps the plain name vol.kvx and is not in this list.
    for (int n = 1; fs::exists(Path("vol_00" + std::to_string(n) + ".kvx")); ++n)
        volumes.push_back("vol_00" + std::to_string(n) + ".kvx");
    ASSERT_GE(volumes.size(), 3u);
    std::map<std::string, std::string> before;
    // A snapshot of every file's bytes, so any refused command can be shown to have left the set
    // untouched.
    for (const auto& entry : fs::directory_iterator(Dir())) before[entry.path().filename()] = ReadFile(entry.path());

    for (size_t i = 0; i < volumes.size(); ++i) {
        // The message names the volume's position counted from 1, e.g. "vol_002.kvx is volume 2 of
        // the split archive vol.kvx".
        const std::string expected =
            volumes[i] + " is volume " + std::to_string(i + 1) + " of the split archive vol.kvx; split archives "
                                                                  "cannot be changed";
        using TArgs = std::vector<std::string>;
        for (const TArgs& args : {TArgs{"add", volumes[i], "-p", "pw", "extra.txt"},
                                  TArgs{"delete", volumes[i], "-p", "pw", "*"}}) {
            const TCliResult r = Cli(args);
            EXPECT_EQ(r.Code, 3) << Explain(r);
            EXPECT_NE(r.Err.find(expected), std::string::npos) << r.Err;
        }
    }
    // The last volume gets its own wording: the total is the numbered volumes plus one, e.g. 4 + 1
    // = 5.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"add", "vol.kvx", "-p", "pw", "extra.txt"},
                                                 std::vector<std::string>{"delete", "vol.kvx", "-p", "pw", "*"},
                                                 std::vector<std::string>{"comment", "vol.kvx", "-p", "pw", "--set",
                                                                          "x", "--force"}}) {
        const TCliResult r = Cli(args);
        EXPECT_EQ(r.Code, 3) << Explain(r);
        EXPECT_NE(r.Err.find("vol.kvx is the last of the " + std::to_string(volumes.size() + 1) +
                             " volumes of a split archive; split archives cannot be changed"),
                  std::string::npos)
            << r.Err;
        // The refusal must be reported in plain words, not as an internal update error.
        EXPECT_EQ(r.Err.find("BeginUpdate"), std::string::npos) << r.Err;
    }
    for (const auto& [name, bytes] : before) EXPECT_EQ(ReadFile(Path(name)), bytes) << name;
    ExpectSetExtracts();

    // info on any volume shows the whole set.
    const TCliResult info = Cli({"info", volumes[1], "-p", "pw", "--json"});
    ASSERT_EQ(info.Code, 0) << Explain(info);
    const nlohmann::json j = nlohmann::json::parse(info.Out);
    // info on vol_002.kvx reports the whole set: its size, its position 2 and the set's name.
    EXPECT_EQ(j["volumes"].get<size_t>(), volumes.size() + 1);
    EXPECT_EQ(j["volume_number"], 2);
    EXPECT_EQ(j["split_archive"], "vol.kvx");
    EXPECT_EQ(j["volume_files"].size(), volumes.size() + 1);
}

TEST_F(SplitVolumeRefusalTest, AMissingVolumeIsNamedOnce) {
    ASSERT_EQ(Cli({"create", "vol.kvx", "-p", "pw", "-l", "0", "--split", "64k", "-C", "src", "*"}).Code, 0);
    // Moving a middle volume aside, rather than deleting it, lets the same set be restored and
    // extracted at the end.
    fs::rename(Path("vol_002.kvx"), Path("aside.kvx"));
    const std::string named = "volume vol_002.kvx is missing";
    using TArgs = std::vector<std::string>;
    for (const TArgs& args : {TArgs{"extract", "vol.kvx", "-p", "pw", "-o", "out"}, TArgs{"test", "vol.kvx", "-p", "pw"}}) {
        const TCliResult r = Cli(args);
        EXPECT_EQ(r.Code, 3) << Explain(r);
        const size_t first = r.Err.find(named);
        EXPECT_NE(first, std::string::npos) << r.Err;
        // Searching again from just past the first hit proves the missing volume is reported only
        // once, and without a "Native error" line.
        EXPECT_EQ(r.Err.find(named, first + 1), std::string::npos) << r.Err;
        EXPECT_EQ(r.Err.find("Native error"), std::string::npos) << r.Err;
    }
    // The failed extraction must not leave big.bin behind.
    EXPECT_FALSE(fs::exists(Path("out/big.bin")));
    fs::rename(Path("aside.kvx"), Path("vol_002.kvx"));
    ExpectSetExtracts();
}

}  // namespace
}  // namespace sorvel::clitest
