// Chains of links that each look inside by their own text but lead out of the target together: from one
// archive, from a ZIP made by another tool, and from two archives extracted into the same target.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CliRunner.h"

using namespace sorvel::clitest;

namespace {

class LinkChainTest : public CliTest {
protected:
    // x -> ., u1 -> x/.., u2 -> u1/.., ... u8 -> u7/.., passwd -> u8/etc/passwd.
    void MakeChain(const fs::path& dir) {
        fs::create_directories(dir);
        fs::create_symlink(".", dir / "x");
        std::string previous = "x";
        for (int i = 1; i <= 8; ++i) {
            const std::string name = "u" + std::to_string(i);
            fs::create_symlink(previous + "/..", dir / name);
            previous = name;
        }
        fs::create_symlink(previous + "/etc/passwd", dir / "passwd");
    }

    // Every link made below out that resolves at all resolves below out.
    void ExpectNothingLeadsOut(const fs::path& out) {
        const fs::path top = fs::canonical(out);
        for (const auto& e : fs::recursive_directory_iterator(out)) {
            if (!e.is_symlink()) continue;
            std::error_code ec;
            const fs::path resolved = fs::canonical(e.path(), ec);
            if (ec) continue;  // dangling: it names nothing outside either
            const std::string r = resolved.string(), t = top.string();
            EXPECT_TRUE(r == t || r.rfind(t + "/", 0) == 0) << e.path() << " -> " << resolved;
        }
    }
};

TEST_F(LinkChainTest, ChainFromOneArchiveIsRefused) {
    MakeChain(Path("src"));
    ASSERT_EQ(Cli({"create", "chain.kvx", "--no-password", "-C", "src", "."}).Code, 0);
    const TCliResult r = Cli({"extract", "chain.kvx", "-o", "out"});
    EXPECT_EQ(r.Code, 1) << Explain(r);  // refused links are named
    EXPECT_EQ(fs::read_symlink(Path("out/x")).string(), ".");
    for (int i = 1; i <= 8; ++i) {
        const std::string name = "u" + std::to_string(i);
        EXPECT_FALSE(fs::is_symlink(Path("out/" + name))) << name;
        EXPECT_NE(r.Err.find("/out/" + name + "\" -> \""), std::string::npos) << r.Err;
    }
    ExpectNothingLeadsOut(Path("out"));
}

TEST_F(LinkChainTest, ChainFromAZipOfAnotherToolIsRefused) {
    if (!fs::exists("/usr/bin/zip")) GTEST_SKIP() << "no zip on this machine";
    MakeChain(Path("src"));
    ASSERT_EQ(RunProgram("/usr/bin/zip", {"-q", "-y", "-r", "../sys.zip", "."}, Path("src")).Code, 0);
    const TCliResult r = Cli({"extract", "sys.zip", "-o", "out"});
    EXPECT_EQ(r.Code, 1) << Explain(r);
    EXPECT_FALSE(fs::is_symlink(Path("out/u1")));
    ExpectNothingLeadsOut(Path("out"));
}

TEST_F(LinkChainTest, ChainAcrossTwoArchivesInOneTargetIsRefused) {
    fs::create_directories(Path("one"));
    fs::create_symlink(".", Path("one/x"));
    fs::create_directories(Path("two"));
    fs::create_symlink("x/..", Path("two/u1"));
    fs::create_symlink("u1/etc/passwd", Path("two/passwd"));
    ASSERT_EQ(Cli({"create", "one.kvx", "--no-password", "-C", "one", "."}).Code, 0);
    ASSERT_EQ(Cli({"create", "two.kvx", "--no-password", "-C", "two", "."}).Code, 0);
    EXPECT_EQ(Cli({"extract", "one.kvx", "-o", "out"}).Code, 0);
    const TCliResult r = Cli({"extract", "two.kvx", "-o", "out"});
    EXPECT_EQ(r.Code, 1) << Explain(r);
    EXPECT_FALSE(fs::is_symlink(Path("out/u1")));
    ExpectNothingLeadsOut(Path("out"));
}

}  // namespace
