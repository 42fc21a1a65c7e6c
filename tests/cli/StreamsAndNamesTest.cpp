// What extract and create do with the names a user gives: items to standard output, a folder's name for
// its contents, names that find nothing, no names at all, and files that cannot be archived.
#include <sys/stat.h>

#include <map>

#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "SystemTools.h"

namespace sorvel::clitest {
namespace {

// Each test starts from the same tree in src, packed twice: a native archive under the password pw
// and a ZIP without one. The tests then run their cases against both flavours, passing -p pw to
// each.
class StreamsAndNamesTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        MakeTree();
        // ASSERT in SetUp ends the test before its body if either archive cannot be made.
        ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "*"}).Code, 0);
        ASSERT_EQ(Cli({"create", "arc.zip", "-C", "src", "*"}).Code, 0);
    }
};

TEST_F(StreamsAndNamesTest, ToStdoutWritesTheItemsInArchiveOrderAndNothingOnDisk) {
    // The entries of the test directory are counted first, so the check after the loop can prove
    // that -O left no file or folder behind in either round.
    const auto before = std::distance(fs::directory_iterator(Dir()), fs::directory_iterator());
    for (const char* archive : {"arc.kvx", "arc.zip"}) {
        // "docs" is asked for before "a.txt", yet the expected output puts a.txt first. The order
        // of the output therefore follows the archive, not the command line.
        const TCliResult r = Cli({"extract", archive, "-p", "pw", "-O", "docs", "a.txt"});
        ASSERT_EQ(r.Code, 0) << archive << "\n" << Explain(r);
        // The archive's order (a.txt before docs/), not the command line's.
        EXPECT_TRUE(r.Out == ReadFile(Path("src/a.txt")) + ReadFile(Path("src/docs/c.txt")) +
                                 ReadFile(Path("src/docs/sub/d.bin")))
            << archive << ": " << r.Out.size() << " bytes";
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()), before);
    // -O and -o together are a usage error (exit 2), since output cannot go both to standard
    // output and to a folder.
    const TCliResult both = Cli({"extract", "arc.kvx", "-p", "pw", "-O", "-o", "out"});
    EXPECT_EQ(both.Code, 2) << Explain(both);
}

TEST_F(StreamsAndNamesTest, AFolderNameExtractsItsContents) {
    for (const char* archive : {"arc.kvx", "arc.zip"}) {
        // Both spellings, with and without the trailing slash, must select the folder's whole
        // subtree, including d.bin two levels down.
        for (const char* name : {"docs", "docs/"}) {
            // The output folder is cleared before each run, so a file left by an earlier archive
            // or spelling cannot make the checks pass.
            fs::remove_all(Path("out"));
            const TCliResult r = Cli({"extract", archive, "-p", "pw", "-o", "out", name});
            ASSERT_EQ(r.Code, 0) << archive << " " << name << "\n" << Explain(r);
            EXPECT_EQ(ReadFile(Path("out/docs/sub/d.bin")), ReadFile(Path("src/docs/sub/d.bin"))) << archive;
            EXPECT_EQ(ReadFile(Path("out/docs/c.txt")), ReadFile(Path("src/docs/c.txt"))) << archive;
            // a.txt lies outside docs and must not be extracted.
            EXPECT_FALSE(fs::exists(Path("out/a.txt"))) << archive;
        }
    }
}

TEST_F(StreamsAndNamesTest, ANameThatFindsNothingIsNamedAndFailsTheRun) {
    // "nosuch" comes before "a.txt" on the command line, yet a.txt is still written. Each name
    // that matches nothing, whether a plain name or a pattern like *.nope, is reported on its own
    // line and turns the exit code to 1 without stopping the other names.
    const TCliResult r = Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out", "nosuch", "a.txt", "*.nope"});
    EXPECT_EQ(r.Code, 1) << Explain(r);
    EXPECT_NE(r.Err.find("nosuch: no such item"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("*.nope: no such item"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(Path("out/a.txt")), ReadFile(Path("src/a.txt")));
    // The test command treats an unmatched name the same way.
    const TCliResult t = Cli({"test", "arc.zip", "a.txt", "nosuch"});
    EXPECT_EQ(t.Code, 1) << Explain(t);
    EXPECT_NE(t.Err.find("nosuch: no such item"), std::string::npos) << t.Err;
}

TEST_F(StreamsAndNamesTest, CreateWithoutPathsNeedsEmpty) {
    for (const char* archive : {"none.kvx", "none.zip"}) {
        // With no paths, create is a usage error and leaves no archive file. An archive without
        // items has to be asked for with --empty.
        const TCliResult r = Cli({"create", archive, "--no-password"});
        EXPECT_EQ(r.Code, 2) << Explain(r);
        EXPECT_FALSE(fs::exists(Path(archive)));
        const TCliResult empty = Cli({"create", archive, "--no-password", "--empty"});
        EXPECT_EQ(empty.Code, 0) << Explain(empty);
        EXPECT_TRUE(fs::exists(Path(archive)));
    }
}

TEST_F(StreamsAndNamesTest, APipeIsNamedAndLeftOut) {
    // A named pipe is made in src. The loop reaches it once through the wildcard and once by its
    // name. Each time the run must name it, exit 1, and still archive a.txt.
    ASSERT_EQ(::mkfifo(Path("src/pipe").c_str(), 0600), 0);
    for (const std::vector<std::string>& paths : {std::vector<std::string>{"*"}, {"pipe", "a.txt"}}) {
        std::vector<std::string> args = {"create", "p.zip", "--force", "-C", "src"};
        args.insert(args.end(), paths.begin(), paths.end());
        const TCliResult r = Cli(args);
        EXPECT_EQ(r.Code, 1) << Explain(r);
        EXPECT_NE(r.Err.find("pipe\" is a FIFO, which cannot be archived"), std::string::npos) << r.Err;
        const TCliResult list = Cli({"list", "p.zip", "--json"});
        EXPECT_NE(list.Out.find("a.txt"), std::string::npos) << list.Out;
        EXPECT_EQ(list.Out.find("pipe"), std::string::npos) << list.Out;
    }
}

// bsdtar marks its folders by the Unix directory type alone.
TEST_F(StreamsAndNamesTest, FoldersMarkedOnlyByTheirModeAreFolders) {
    // The test is skipped where bsdtar is not installed.
    if (!fs::exists(kBsdtar)) GTEST_SKIP() << "bsdtar is not installed";
    // empty/inner holds no files, so it can appear in the archive only as folder entries.
    fs::create_directories(Path("src/empty/inner"));
    ASSERT_EQ(Shell(std::string("cd src && ") + kBsdtar + " --format zip -cf ../t.zip docs empty", Dir()).Code, 0);
    const TCliResult list = Cli({"list", "t.zip", "--json"});
    ASSERT_EQ(list.Code, 0) << Explain(list);
    std::map<std::string, std::string> types;
    const nlohmann::json listed = nlohmann::json::parse(list.Out);
    // Names are mapped to the type the listing reports. Folder names carry a trailing slash, as
    // the lookups below show.
    for (const auto& item : listed["items"]) types[item["name"].get<std::string>()] = item["type"].get<std::string>();
    EXPECT_EQ(types["docs/"], "directory") << list.Out;
    EXPECT_EQ(types["empty/inner/"], "directory") << list.Out;
    EXPECT_EQ(types["docs/c.txt"], "file") << list.Out;
    ASSERT_EQ(Cli({"extract", "t.zip", "-o", "out"}).Code, 0);
    // The empty nested folder must be made as a directory on extraction.
    EXPECT_TRUE(fs::is_directory(Path("out/empty/inner")));
    EXPECT_EQ(ReadFile(Path("out/docs/sub/d.bin")), ReadFile(Path("src/docs/sub/d.bin")));
}

}  // namespace
}  // namespace sorvel::clitest
