// -t/--threads: the archive's bytes and the extracted files do not depend on the thread count; --no-flush.
#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "platform/Files.h"

namespace sorvel::clitest {
namespace {

class ThreadsTest : public CliTest {};

// The items of an archive as listed (all but the modification times: the hidden check entry is stamped with
// the moment of creation, so archives made a second apart differ there and only there).
nlohmann::json ItemsWithoutTimes(const TCliResult& list) {
    nlohmann::json items = nlohmann::json::parse(list.Out)["items"];
    for (auto& item : items) item.erase("modified");
    return items;
}

TEST_F(ThreadsTest, ArchivesAndExtractedFilesAreTheSameForEveryCount) {
    MakeTree();
    WriteFile(Path("src/big.dat"), SampleBytes(1300000, 4));  // three blocks at level 1
    for (const char* threads : {"1", "3", "0"}) {
        const TCliResult r = Cli({"create", std::string("t") + threads + ".kvx", "--no-password", "-l", "1", "-t",
                                  threads,
                                  "-C", "src", "*.*"});
        ASSERT_EQ(r.Code, 0) << Explain(r);
    }
    const auto reference = ItemsWithoutTimes(Cli({"list", "t1.kvx", "-p", "", "--all", "--json"}));
    EXPECT_EQ(ItemsWithoutTimes(Cli({"list", "t3.kvx", "-p", "", "--all", "--json"})), reference);
    EXPECT_EQ(ItemsWithoutTimes(Cli({"list", "t0.kvx", "-p", "", "--all", "--json"})), reference);
    EXPECT_EQ(FileSize(Path("t3.kvx")), FileSize(Path("t1.kvx")));

    TCliResult r = Cli({"extract", "t1.kvx", "-p", "", "-t", "3", "-o", "out"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    for (const char* name : {"a.txt", "b.log", "docs/c.txt", "docs/sub/d.bin", "big.dat"})
        EXPECT_EQ(ReadFile(Path(std::string("out/") + name)), ReadFile(Path(std::string("src/") + name))) << name;
    r = Cli({"extract", "t1.kvx", "-p", "", "--no-flush", "-o", "unflushed"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    EXPECT_EQ(ReadFile(Path("unflushed/big.dat")), ReadFile(Path("src/big.dat")));
    r = Cli({"test", "t1.kvx", "-p", "", "--threads", "2"});
    EXPECT_EQ(r.Code, 0) << Explain(r);
}

TEST_F(ThreadsTest, OnlyTheCodingCommandsTakeIt) {
    MakeTree();
    ASSERT_EQ(Cli({"create", "a.kvx", "--no-password", "-C", "src", "*.*"}).Code, 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"list", "a.kvx", "-t", "2"},
                                                 {"create", "b.kvx", "-t", "-1", "-C", "src", "*.*"},
                                                 {"add", "a.kvx", "-t", "many", "-C", "src", "a.txt"}}) {
        const TCliResult r = Cli(args);
        EXPECT_EQ(r.Code, 2) << args[0] << "\n" << Explain(r);
    }
}

}  // namespace
}  // namespace sorvel::clitest
