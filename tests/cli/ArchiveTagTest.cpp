// The archive tag records the algorithms items are added with: comment --set does not replace it unless
// --force, so a later add keeps the archive's algorithms; a tag this version cannot honour keeps the
// archive from being changed, while reading goes on.
#include <nlohmann/json.hpp>

#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

class ArchiveTagTest : public CliTest {};

TEST_F(ArchiveTagTest, TheTagIsReplacedOnlyWithForce) {
    MakeTree();
    // The algorithms given at create are the ones the tag records, as the comment read back below
    // shows.
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-m", "bzip", "-e", "twofish-256", "-C", "src", "a.txt"}).Code, 0);
    const std::string before = ReadFile(Path("arc.kvx"));
    // The comment holds a tag, so replacing it with free text needs --force. Without it: exit 2,
    // the option named in the message, and the file unchanged byte for byte.
    TCliResult r = Cli({"comment", "arc.kvx", "-p", "pw", "--set", "my holiday photos"});
    EXPECT_EQ(r.Code, 2) << Explain(r);
    EXPECT_NE(r.Err.find("--force"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(Path("arc.kvx")), before);

    // Added later with the tag's algorithms.
    ASSERT_EQ(Cli({"add", "arc.kvx", "-p", "pw", "-C", "src", "b.log"}).Code, 0);
    r = Cli({"list", "arc.kvx", "-p", "pw", "--json"});
    // Every item must be BZIP, old and new alike. b.log was added without -m, so it took its
    // method from the tag.
    for (const auto& item : nlohmann::json::parse(r.Out)["items"]) EXPECT_EQ(item["method"], "BZIP") << item.dump();
    r = Cli({"comment", "arc.kvx", "-p", "pw"});
    // The tag is four fields separated by semicolons: a fixed name, a version, compression and
    // encryption.
    EXPECT_EQ(r.Out, "SORVEL;1.1;BZIP;Twofish 256\n");

    // With --force the tag is overwritten by free text, which the next comment call returns as is.
    r = Cli({"comment", "arc.kvx", "-p", "pw", "--set", "my holiday photos", "--force"});
    EXPECT_EQ(r.Code, 0) << Explain(r);
    EXPECT_EQ(Cli({"comment", "arc.kvx", "-p", "pw"}).Out, "my holiday photos\n");
}

TEST_F(ArchiveTagTest, ATagOfALaterVersionOrUnknownAlgorithmForbidsChangesButNotReading) {
    MakeTree();
    const struct {
        const char* Tag;
        const char* Reason;
    } kCases[] = {
        {"SORVEL;2.0;ZIP;Rijndael 256", "later version of the program (tag version \"2.0\")"},
        {"SORVEL;1.3;ZIP;Rijndael 256", "later version of the program (tag version \"1.3\")"},
        {"SORVEL;1.1;ZIP;Serpent 256", "unknown encryption algorithm \"Serpent 256\""},
        {"SORVEL;1.1;ZSTD;Rijndael 256", "unknown compression algorithm \"ZSTD\""},
    };
    for (const auto& c : kCases) {
        // create without --force refuses an existing file, so each case removes the previous
        // archive first.
        fs::remove(Path("arc.kvx"));
        ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "a.txt"}).Code, 0);
        // Setting a comment that is itself a tag succeeds here without --force, unlike the free
        // text earlier.
        ASSERT_EQ(Cli({"comment", "arc.kvx", "-p", "pw", "--set", c.Tag}).Code, 0) << c.Tag;
        const std::string before = ReadFile(Path("arc.kvx"));
        // Each writing command is refused, including one that would set a tag this version can
        // honour; even restoring a proper tag counts as a change.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"add", "arc.kvx", "-p", "pw", "-C", "src", "b.log"},
              std::vector<std::string>{"delete", "arc.kvx", "-p", "pw", "a.txt"},
              std::vector<std::string>{"comment", "arc.kvx", "-p", "pw", "--set", "SORVEL;1.1;ZIP;Rijndael 128"}}) {
            const TCliResult r = Cli(args);
            EXPECT_EQ(r.Code, 3) << c.Tag << " " << args[0] << "\n" << Explain(r);
            // The message names the specific reason, such as the tag's version or the unknown
            // algorithm, next to the general statement that the archive is read-only.
            EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << r.Err;
            EXPECT_NE(r.Err.find("can be read, but not changed"), std::string::npos) << r.Err;
            EXPECT_EQ(ReadFile(Path("arc.kvx")), before) << c.Tag << " " << args[0];
        }
        // Reading still works for each refused tag: test passes and extract restores a.txt
        // unchanged.
        EXPECT_EQ(Cli({"test", "arc.kvx", "-p", "pw"}).Code, 0) << c.Tag;
        const TCliResult extracted = Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out"});
        EXPECT_EQ(extracted.Code, 0) << Explain(extracted);
        EXPECT_EQ(ReadFile(Path("out/a.txt")), ReadFile(Path("src/a.txt")));
        fs::remove_all(Path("out"));
    }
    // An older tag and a comment that is no tag keep the archive open to changes.
    for (const char* comment : {"SORVEL;1.0;ZIP;Blowfish", "photos of 2024"}) {
        fs::remove(Path("arc.kvx"));
        ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "a.txt"}).Code, 0);
        // Replacing the archive's own tag here needs --force, as the free text did in the first
        // test.
        ASSERT_EQ(Cli({"comment", "arc.kvx", "-p", "pw", "--set", comment, "--force"}).Code, 0);
        const TCliResult r = Cli({"add", "arc.kvx", "-p", "pw", "-C", "src", "b.log"});
        EXPECT_EQ(r.Code, 0) << comment << "\n" << Explain(r);
    }
}

TEST_F(ArchiveTagTest, InfoShowsTheAlgorithmsTheItemsUse) {
    MakeTree();
    const struct {
        std::vector<std::string> Create;
        const char* Algorithms;
    } kCases[] = {
        {{"create", "a.kvx", "-p", "pw", "-m", "bzip", "-e", "twofish-256"}, "BZIP, Twofish 256"},
        {{"create", "b.kvx", "--no-password"}, "ZIP, not encrypted"},
        {{"create", "c.zip", "--no-password"}, "Deflate, not encrypted"},
        {{"create", "d.zip", "-p", "pw"}, "Deflate, AES-256"},
        {{"create", "e.zip", "-p", "pw", "-l", "0"}, "Stored, AES-256"},
    };
    for (const auto& c : kCases) {
        std::vector<std::string> args = c.Create;
        for (const char* more : {"-C", "src", "a.txt", "b.log"}) args.push_back(more);
        ASSERT_EQ(Cli(args).Code, 0) << args[1];
        std::vector<std::string> info{"info", args[1]};
        // Only cases whose third argument is -p get the password passed to info. For b.kvx, for
        // example, Create[2] is "--no-password", so info runs without one.
        if (c.Create.size() > 2 && c.Create[2] == "-p") info.insert(info.end(), {"-p", "pw"});
        TCliResult r = Cli(info);
        // The label is padded to a fixed column, and the expected text includes the trailing
        // newline, so a longer or different value does not match.
        EXPECT_NE(r.Out.find(std::string("Algorithms:     ") + c.Algorithms + "\n"), std::string::npos)
            << args[1] << "\n" << r.Out;
        info.push_back("--json");
        r = Cli(info);
        const auto used = nlohmann::json::parse(r.Out)["algorithms"];
        // The JSON form keeps compression and encryption apart; joined with ", " they must give
        // the same text as the human-readable line.
        EXPECT_EQ(used["compression"].get<std::string>() + ", " + used["encryption"].get<std::string>(), c.Algorithms)
            << args[1];
    }
}

}  // namespace
}  // namespace sorvel::clitest
