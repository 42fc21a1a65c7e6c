// The archive tag records the algorithms items are added with: comment --set does not replace it unless
// --force, so a later add keeps the archive's algorithms.
#include <nlohmann/json.hpp>

#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

class ArchiveTagTest : public CliTest {};

TEST_F(ArchiveTagTest, TheTagIsReplacedOnlyWithForce) {
    MakeTree();
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-m", "bzip", "-e", "twofish-256", "-C", "src", "a.txt"}).Code, 0);
    const std::string before = ReadFile(Path("arc.kvx"));
    TCliResult r = Cli({"comment", "arc.kvx", "-p", "pw", "--set", "my holiday photos"});
    EXPECT_EQ(r.Code, 2) << Explain(r);
    EXPECT_NE(r.Err.find("--force"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(Path("arc.kvx")), before);

    // Added later with the tag's algorithms.
    ASSERT_EQ(Cli({"add", "arc.kvx", "-p", "pw", "-C", "src", "b.log"}).Code, 0);
    r = Cli({"list", "arc.kvx", "-p", "pw", "--json"});
    for (const auto& item : nlohmann::json::parse(r.Out)["items"]) EXPECT_EQ(item["method"], "BZIP") << item.dump();
    r = Cli({"comment", "arc.kvx", "-p", "pw"});
    EXPECT_EQ(r.Out, "SORVEL;1.1;BZIP;Twofish 256\n");

    r = Cli({"comment", "arc.kvx", "-p", "pw", "--set", "my holiday photos", "--force"});
    EXPECT_EQ(r.Code, 0) << Explain(r);
    EXPECT_EQ(Cli({"comment", "arc.kvx", "-p", "pw"}).Out, "my holiday photos\n");
}

}  // namespace
}  // namespace sorvel::clitest
