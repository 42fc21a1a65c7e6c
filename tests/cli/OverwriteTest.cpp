// What happens to existing files on extraction and to existing items on adding.
#include <chrono>

#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

class OverwriteTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        MakeTree();
        ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "*.*"}).Code, 0);
        ASSERT_EQ(Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out"}).Code, 0);
        WriteFile(Path("out/a.txt"), "changed by the user");
    }
};

// Every --overwrite mode of extract against an existing file older and one newer than the item. Without a
// terminal, "prompt" (and no option at all) takes the answer that loses nothing.
struct TOverwriteCase {
    const char* Mode;  // nullptr: no --overwrite option
    bool ReplacesOlderFile;
    bool ReplacesNewerFile;
};

const TOverwriteCase kOverwriteCases[] = {
    {"always", true, true},  {"never", false, false},  {"newer", true, false},
    {"older", false, true},  {"prompt", false, false}, {nullptr, false, false},
};

TEST_F(OverwriteTest, EveryModeAgainstAnOlderAndANewerFile) {
    using namespace std::chrono_literals;
    const std::string original = ReadFile(Path("src/a.txt"));
    const auto itemTime = fs::last_write_time(Path("src/a.txt"));
    for (const TOverwriteCase& c : kOverwriteCases) {
        const std::string mode = c.Mode ? c.Mode : "(none)";
        for (const bool fileIsNewer : {false, true}) {
            WriteFile(Path("out/a.txt"), "changed by the user");
            // Whole days apart, so that two-second DOS times and time zones cannot blur the order.
            fs::last_write_time(Path("out/a.txt"), fileIsNewer ? itemTime + 72h : itemTime - 24h * 3650);
            std::vector<std::string> args = {"extract", "arc.kvx", "-p", "pw", "-o", "out", "a.txt"};
            if (c.Mode) args.insert(args.end(), {"--overwrite", c.Mode});
            const TCliResult r = Cli(args);
            EXPECT_EQ(r.Code, 0) << mode << "\n" << Explain(r);
            const bool replaces = fileIsNewer ? c.ReplacesNewerFile : c.ReplacesOlderFile;
            EXPECT_EQ(ReadFile(Path("out/a.txt")), replaces ? original : "changed by the user")
                << "--overwrite " << mode << " on a " << (fileIsNewer ? "newer" : "older") << " file";
        }
    }
}

TEST_F(OverwriteTest, AddingReplacesAnItemUnlessToldNever) {
    WriteFile(Path("src/a.txt"), "second version");
    ASSERT_EQ(Cli({"add", "arc.kvx", "-p", "pw", "-C", "src", "--overwrite", "never", "a.txt"}).Code, 0);
    ASSERT_EQ(Cli({"extract", "arc.kvx", "-p", "pw", "-o", "v1", "a.txt"}).Code, 0);
    EXPECT_NE(ReadFile(Path("v1/a.txt")), "second version");
    ASSERT_EQ(Cli({"add", "arc.kvx", "-p", "pw", "-C", "src", "a.txt"}).Code, 0);
    ASSERT_EQ(Cli({"extract", "arc.kvx", "-p", "pw", "-o", "v2", "a.txt"}).Code, 0);
    EXPECT_EQ(ReadFile(Path("v2/a.txt")), "second version");
}

}  // namespace
}  // namespace sorvel::clitest
