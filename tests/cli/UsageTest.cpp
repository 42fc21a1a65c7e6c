// The command line itself: help, version, usage errors with their hint and exit code 2.
#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

// The fixture adds nothing: each case only runs the tool and reads its exit code and output.
class UsageTest : public CliTest {};

TEST_F(UsageTest, HelpForTheToolAndEachCommand) {
    TCliResult r = Cli({"--help"});
    EXPECT_EQ(r.Code, 0);
    // The top-level help must name every command. The per-command help pages checked next must
    // list that command's own options.
    for (const char* command : {"create", "add", "list", "extract", "test", "delete", "comment", "info"})
        EXPECT_NE(r.Out.find(command), std::string::npos) << command;
    r = Cli({"create", "--help"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_NE(r.Out.find("--split"), std::string::npos);
    EXPECT_NE(r.Out.find("--encryption"), std::string::npos);
    r = Cli({"extract", "--help"});
    EXPECT_NE(r.Out.find("--overwrite"), std::string::npos);
}

TEST_F(UsageTest, VersionShowsProgramAndEngine) {
    const TCliResult r = Cli({"--version"});
    EXPECT_EQ(r.Code, 0);
    // Both version strings must appear in the single --version output.
    EXPECT_NE(r.Out.find("1.1.0.0"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("2.51"), std::string::npos) << r.Out;
}

TEST_F(UsageTest, UsageErrorsGiveExit2AndAHint) {
    // Each case is a usage error. They cover no arguments at all, an unknown command, a command
    // without its archive, option values the tool does not take, an option the command does not
    // accept, and add without paths.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"frobnicate", "a.kvx"},
        {"list"},
        {"create", "a.kvx", "-m", "lzma"},
        {"create", "a.kvx", "-e", "rot13"},
        {"create", "a.kvx", "-l", "12"},
        {"create", "a.kvx", "--store-path", "some"},
        {"create", "a.kvx", "--zip64", "maybe"},
        {"create", "a.kvx", "--first-volume", "100k"},
        {"extract", "a.kvx", "--overwrite", "sometimes"},
        {"list", "a.kvx", "--split", "64k"},
        {"add", "a.kvx"},
    };
    for (const auto& args : cases) {
        const TCliResult r = Cli(args);
        std::string line;
        // The arguments are joined into one line so that a failing expectation names its case.
        for (const auto& a : args) line += a + " ";
        EXPECT_EQ(r.Code, 2) << line << "\n" << Explain(r);
        // rfind from position 0 is a prefix check: the error text must begin with the program's
        // name.
        EXPECT_EQ(r.Err.rfind("sorvel-cli: ", 0), 0u) << line << "\n" << r.Err;
        EXPECT_NE(r.Err.find("--help"), std::string::npos) << line << "\n" << r.Err;
    }
    // No create case may leave a.kvx behind.
    EXPECT_FALSE(fs::exists(Path("a.kvx")));
}

}  // namespace
}  // namespace sorvel::clitest
