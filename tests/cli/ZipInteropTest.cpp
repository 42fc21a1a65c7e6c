// ZIP archives made by the system's zip, with traditional encryption (zip -P): listed and extracted.
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

class ZipInteropTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        if (!fs::exists("/usr/bin/zip")) GTEST_SKIP() << "no zip on this machine";
        MakeTree();
        const TCliResult r = RunProgram("/usr/bin/zip", {"-q", "-r", "-P", "secret", "../t.zip", "."}, Path("src"));
        ASSERT_EQ(r.Code, 0) << Explain(r);
    }
};

TEST_F(ZipInteropTest, ListsTheItemsAsZip) {
    const TCliResult r = Cli({"list", "t.zip", "-p", "secret", "--json"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    const nlohmann::json list = nlohmann::json::parse(r.Out);
    EXPECT_EQ(list["flavour"], "zip");
    std::vector<std::string> names;
    for (const auto& item : list["items"]) {
        names.push_back(item["name"].get<std::string>());
        if (!(item["attributes"].get<uint32_t>() & 0x10)) {
            EXPECT_TRUE(item["encrypted"].get<bool>());
        }
    }
    for (const char* expected : {"a.txt", "b.log", "docs/c.txt", "docs/sub/d.bin"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
}

TEST_F(ZipInteropTest, ExtractsAndTestsWithThePassword) {
    TCliResult r = Cli({"test", "t.zip", "-p", "secret"});
    EXPECT_EQ(r.Code, 0) << Explain(r);
    r = Cli({"extract", "t.zip", "-p", "secret", "-o", "out"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    for (const char* file : {"a.txt", "b.log", "docs/c.txt", "docs/sub/d.bin"})
        EXPECT_EQ(ReadFile(Path(std::string("out/") + file)), ReadFile(Path(std::string("src/") + file))) << file;
}

TEST_F(ZipInteropTest, WithoutTheRightPasswordItemsAreSkipped) {
    // A password that opens no item is refused before anything is made. The traditional cipher checks a
    // password by one byte, though: about one item in 256 passes it with a wrong password, and then each
    // item is refused on its own (by the password or by its CRC). Either way nothing is written.
    TCliResult r = Cli({"extract", "t.zip", "-p", "wrong", "-o", "out"});
    if (r.Code == 3) {
        EXPECT_NE(r.Err.find("Invalid Password!"), std::string::npos) << r.Err;
        EXPECT_FALSE(fs::exists(Path("out")));
        // Without any password and without a terminal, each encrypted item is skipped and named.
        r = Cli({"extract", "t.zip", "-o", "out"});
    }
    EXPECT_EQ(r.Code, 1) << Explain(r);
    std::istringstream lines(r.Err);
    int refused = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("items not extracted") != std::string::npos) continue;  // the summary
        if (line.find("items were left out, refused or changed") != std::string::npos) continue;  // the count
        EXPECT_TRUE(line.find("no valid password") != std::string::npos ||
                    line.find("size or check sum do not match") != std::string::npos)
            << line;
        ++refused;
    }
    EXPECT_GT(refused, 0) << r.Err;
    for (const char* file : {"a.txt", "b.log", "docs/c.txt", "docs/sub/d.bin"})
        EXPECT_FALSE(fs::exists(Path(std::string("out/") + file))) << file;
    r = Cli({"test", "t.zip"});
    EXPECT_EQ(r.Code, 1) << Explain(r);
}

TEST_F(ZipInteropTest, ThePlainZipOfUnzipRoundTrips) {
    // And the other way: what this tool extracts, unzip agrees with.
    const TCliResult r = RunProgram("/usr/bin/unzip", {"-q", "-P", "secret", "t.zip", "-d", "by-unzip"}, Dir());
    ASSERT_EQ(r.Code, 0) << Explain(r);
    ASSERT_EQ(Cli({"extract", "t.zip", "-p", "secret", "-o", "out"}).Code, 0);
    EXPECT_EQ(ReadFile(Path("out/docs/sub/d.bin")), ReadFile(Path("by-unzip/docs/sub/d.bin")));
}

}  // namespace
}  // namespace sorvel::clitest
