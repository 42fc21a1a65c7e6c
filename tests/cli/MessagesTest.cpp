// Messages a user can act on: an unknown command, a directory given as the archive, "." for the whole
// base directory, a create that matched nothing, and archive text that cannot drive the terminal.
#include <nlohmann/json.hpp>

#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

class MessagesTest : public CliTest {};

// The summary line of a listing: "N items, SIZE, packed SIZE".
std::string SummaryLine(const std::string& listing) {
    // Trailing newlines are skipped. For "a\nb\n\n": end is 2 and start is 1, giving substr(2, 1)
    // = "b". With no newline, start is npos and end - npos wraps to end + 1, so the whole text is
    // returned.
    const size_t end = listing.find_last_not_of('\n');
    const size_t start = listing.rfind('\n', end);
    return listing.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

TEST_F(MessagesTest, AnUnknownCommandListsTheCommands) {
    const TCliResult r = Cli({"lsit", "a.kvx"});
    // An unknown command exits with 2 and names every command.
    EXPECT_EQ(r.Code, 2) << Explain(r);
    EXPECT_NE(r.Err.find("unknown command 'lsit'; the commands are create, add, list, extract, test, delete, "
                         "comment, info"),
              std::string::npos)
        << r.Err;
}

TEST_F(MessagesTest, ADirectoryIsNoArchive) {
    MakeTree();
    for (const char* command : {"list", "info", "test", "extract", "add", "delete"}) {
        std::vector<std::string> args{command, "src", "-p", "pw"};
        // Add and delete need an item argument beyond the archive.
        if (std::string(command) == "add" || std::string(command) == "delete") args.push_back("x");
        const TCliResult r = Cli(args);
        EXPECT_EQ(r.Code, 3) << Explain(r);
        EXPECT_NE(r.Err.find("\"src\" is a directory"), std::string::npos) << command << ": " << r.Err;
    }
    const TCliResult r = Cli({"create", "src", "-p", "pw", "--force", "-C", "src", "*"});
    EXPECT_EQ(r.Code, 2) << Explain(r);
    EXPECT_NE(r.Err.find("\"src\" is a directory"), std::string::npos) << r.Err;
}

TEST_F(MessagesTest, DotMeansTheWholeBaseDirectory) {
    MakeTree();
    ASSERT_EQ(Cli({"create", "star.kvx", "-p", "pw", "-C", "src", "*"}).Code, 0);
    const std::string expected = Cli({"list", "star.kvx", "-p", "pw"}).Out;
    for (const char* spelling : {".", "./", "./."}) {
        // Archive names differ by spelling length: dot1, dot2, dot3.
        const std::string archive = std::string("dot") + std::to_string(std::string(spelling).size()) + ".kvx";
        const TCliResult r = Cli({"create", archive, "-p", "pw", "-C", "src", spelling});
        ASSERT_EQ(r.Code, 0) << spelling << "\n" << Explain(r);
        const std::string listed = Cli({"list", archive, "-p", "pw"}).Out;
        // Only the count and size totals are compared, not the full listing.
        EXPECT_EQ(SummaryLine(listed), SummaryLine(expected)) << spelling;
        EXPECT_NE(listed.find("docs/sub/d.bin"), std::string::npos) << listed;
    }
}

TEST_F(MessagesTest, ACreateThatMatchedNothingLeavesNoFile) {
    MakeTree();
    const TCliResult r = Cli({"create", "none.kvx", "-p", "pw", "-C", "src", "*.nothing"});
    // A create that matched nothing exits with 1 and must not leave an empty archive behind.
    EXPECT_EQ(r.Code, 1) << Explain(r);
    EXPECT_FALSE(fs::exists(Path("none.kvx")));
    EXPECT_NE(r.Err.find("no files matched"), std::string::npos) << r.Err;
}

TEST_F(MessagesTest, ControlCharactersOfACommentNeverReachTheTerminal) {
    MakeTree();
    ASSERT_EQ(Cli({"create", "c.kvx", "--no-password", "-C", "src", "a.txt"}).Code, 0);
    // The literal is split before "after" because a hex escape reads every following hex digit,
    // and the "a" and "f" would otherwise join \x9b.
    const std::string hostile = "before\x1b]0;owned\x07\x1b[2J\r\x9b" "after";
    TCliResult r = Cli({"comment", "c.kvx", "--set", hostile, "--force"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    for (const char* command : {"comment", "info"}) {
        r = Cli({command, "c.kvx"});
        EXPECT_EQ(r.Code, 0) << Explain(r);
        // Control bytes must appear as visible \x escapes, ESC as \x1b and CR as \x0d. No raw ESC,
        // no raw CR and no re-encoded form of the 0x9b byte may reach the output.
        EXPECT_NE(r.Out.find("before\\x1b]0;owned\\x07\\x1b[2J\\x0d"), std::string::npos) << command << ": " << r.Out;
        EXPECT_EQ(r.Out.find('\x1b'), std::string::npos) << command;
        EXPECT_EQ(r.Out.find('\r'), std::string::npos) << command;
        EXPECT_EQ(r.Out.find("\xc2\x9b"), std::string::npos) << command;
    }
}

// File names are text from outside too: the archive's own name in info, and in JSON the characters that the
// JSON escapes leave alone (DEL, C1 controls, bidirectional overrides) are escaped as well.
TEST_F(MessagesTest, NamesFromOutsideNeverDriveTheTerminalNorHideInJson) {
    // Split before "exe.txt" for the same reason: "e" is a hex digit and would join the escape.
    const std::string hostile = "t\x1b]0;owned\x07\x7f\xc2\x9b\xe2\x80\xae" "exe.txt";
    WriteFile(Path("src/" + hostile), "x");
    const std::string archive = "a\x1b]0;owned\x07\xe2\x80\xae.kvx";
    TCliResult r = Cli({"create", archive, "--no-password", "-C", "src", "."});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    r = Cli({"info", archive});
    EXPECT_EQ(r.Code, 0) << Explain(r);
    // Plain info output must carry neither a raw ESC nor the raw override character from the
    // archive's name.
    EXPECT_EQ(r.Out.find('\x1b'), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("\xe2\x80\xae"), std::string::npos) << r.Out;
    for (const char* command : {"list", "info"}) {
        r = Cli({command, archive, "--json"});
        ASSERT_EQ(r.Code, 0) << Explain(r);
        for (const std::string raw : {"\x1b", "\x7f", "\xc2\x9b", "\xe2\x80\xae"})
            EXPECT_EQ(r.Out.find(raw), std::string::npos) << command << ": " << r.Out;
        EXPECT_NE(r.Out.find("\\u202e"), std::string::npos) << command << ": " << r.Out;
        const nlohmann::json doc = nlohmann::json::parse(r.Out);
        // Escaping lives only in the text: once parsed, the archive name and item name are exactly
        // the original bytes.
        EXPECT_EQ(doc["archive"], archive);
        if (std::string(command) == "list") {
            // The source directory holds only the hostile file, so it is the first item.
            EXPECT_EQ(doc["items"][0]["name"], hostile);
        }
    }
}

}  // namespace
}  // namespace sorvel::clitest
