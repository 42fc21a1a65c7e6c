// A new archive is encrypted unless --no-password says otherwise: without a password (or with an empty
// one) create writes nothing, exits 2 and names every way to give one.
#include <nlohmann/json.hpp>

#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

using nlohmann::json;

class NewArchivePasswordTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        MakeTree();
        // The empty file and the file holding only a newline must both count as an empty password.
        WriteFile(Path("empty.txt"), "");
        WriteFile(Path("blank-line.txt"), "\n");
    }
};

TEST_F(NewArchivePasswordTest, NoOrAnEmptyPasswordWritesNothing) {
    // Each case pairs extra options with environment variables. The five cases are no password at
    // all, an empty -p, two password files that give an empty password, and an empty
    // SORVEL_PASSWORD.
    const std::vector<std::pair<std::vector<std::string>, std::map<std::string, std::string>>> cases{
        {{}, {}},
        {{"-p", ""}, {}},
        {{"--password-file", "empty.txt"}, {}},
        {{"--password-file", "blank-line.txt"}, {}},
        {{}, {{"SORVEL_PASSWORD", ""}}},
    };
    for (const auto& [options, env] : cases) {
        std::vector<std::string> args{"create", "new.kvx", "-C", "src", "*"};
        args.insert(args.end(), options.begin(), options.end());
        const TCliResult r = Cli(args, env);
        // Every case must exit 2, leave no new.kvx, and name all four ways of giving a password in
        // stderr.
        EXPECT_EQ(r.Code, 2) << Explain(r);
        EXPECT_FALSE(fs::exists(Path("new.kvx"))) << Explain(r);
        for (const char* way : {"-p", "--password-file", "SORVEL_PASSWORD", "--no-password"})
            EXPECT_NE(r.Err.find(way), std::string::npos) << way << "\n" << r.Err;
    }
}

TEST_F(NewArchivePasswordTest, NoPasswordMakesAnUnencryptedArchiveAndSaysSo) {
    TCliResult r = Cli({"create", "open.kvx", "--no-password", "-C", "src", "*"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    r = Cli({"info", "open.kvx"});
    // The human-readable info says outright that nothing is encrypted. The JSON form reports
    // "none" and zero encrypted items.
    EXPECT_NE(r.Out.find("none: the items are not encrypted"), std::string::npos) << r.Out;
    r = Cli({"info", "open.kvx", "--json"});
    EXPECT_EQ(json::parse(r.Out)["encryption"], "none") << r.Out;
    EXPECT_EQ(json::parse(r.Out)["encrypted_items"], 0) << r.Out;
    r = Cli({"list", "open.kvx", "--json"});
    const json list = json::parse(r.Out);
    EXPECT_EQ(list["encryption"], "none");
    // Every listed item must report itself unencrypted, not just the archive as a whole.
    for (const json& item : list["items"]) EXPECT_FALSE(item["encrypted"].get<bool>()) << item.dump();
    // Extraction needs no password at all for such an archive.
    ASSERT_EQ(Cli({"extract", "open.kvx", "-o", "out"}).Code, 0);
    EXPECT_EQ(ReadFile(Path("out/docs/sub/d.bin")), ReadFile(Path("src/docs/sub/d.bin")));

    // A password given with it is a contradiction, not a choice.
    r = Cli({"create", "both.kvx", "--no-password", "-p", "pw", "-C", "src", "*"});
    // Combining --no-password with -p is refused with exit 2, and nothing is written.
    EXPECT_EQ(r.Code, 2) << Explain(r);
    EXPECT_FALSE(fs::exists(Path("both.kvx")));

    r = Cli({"create", "secret.kvx", "-p", "pw", "-C", "src", "*"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    r = Cli({"info", "secret.kvx", "-p", "pw", "--json"});
    // By contrast, an archive made with a password reports every item encrypted ("all").
    EXPECT_EQ(json::parse(r.Out)["encryption"], "all") << r.Out;
}

}  // namespace
}  // namespace sorvel::clitest
