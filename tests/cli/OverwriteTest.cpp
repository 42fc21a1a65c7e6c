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
// terminal, "prompt" (and no option at all) takes the answer that loses nothing, names the kept file and
// fails the run; the rules the user chose (never, newer, older) keep files quietly.
struct TOverwriteCase {
    const char* Mode;  // nullptr: no --overwrite option
    bool ReplacesOlderFile;
    bool ReplacesNewerFile;
    bool KeptIsReported;
};

const TOverwriteCase kOverwriteCases[] = {
    {"always", true, true, false}, {"never", false, false, false},  {"newer", true, false, false},
    {"older", false, true, false}, {"prompt", false, false, true}, {nullptr, false, false, true},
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
            const bool replaces = fileIsNewer ? c.ReplacesNewerFile : c.ReplacesOlderFile;
            const bool reported = !replaces && c.KeptIsReported;
            EXPECT_EQ(r.Code, reported ? 1 : 0) << mode << "\n" << Explain(r);
            EXPECT_EQ(r.Err.find("kept existing a.txt (use --overwrite always to replace)") != std::string::npos,
                      reported)
                << mode << "\n" << r.Err;
            EXPECT_EQ(ReadFile(Path("out/a.txt")), replaces ? original : "changed by the user")
                << "--overwrite " << mode << " on a " << (fileIsNewer ? "newer" : "older") << " file";
        }
    }
}

// A restore script without a terminal: every kept file is named and counted, and the run fails.
TEST_F(OverwriteTest, KeptFilesAreNamedAndCountedWithoutATerminal) {
    WriteFile(Path("out/docs/c.txt"), "also the user's");
    fs::remove(Path("out/b.log"));
    const TCliResult r = Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out"});
    EXPECT_EQ(r.Code, 1) << Explain(r);
    EXPECT_EQ(ReadFile(Path("out/a.txt")), "changed by the user");
    EXPECT_EQ(ReadFile(Path("out/b.log")), ReadFile(Path("src/b.log")));
    for (const char* kept : {"a.txt", "docs/c.txt", "docs/sub/d.bin"})
        EXPECT_NE(r.Err.find(std::string("kept existing ") + kept + " (use --overwrite always to replace)"),
                  std::string::npos)
            << kept << "\n" << r.Err;
    EXPECT_NE(r.Err.find("3 of 6 items not extracted"), std::string::npos) << r.Err;
    const TCliResult quiet = Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out", "--overwrite", "never"});
    EXPECT_EQ(quiet.Code, 0) << Explain(quiet);
    EXPECT_EQ(quiet.Err.find("kept existing"), std::string::npos) << quiet.Err;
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
