// Split ZIP archives under the names every ZIP tool uses (x.z01, x.z02, ..., x.zip): the sets zip -s makes
// are read, and the sets this tool makes pass the other tools' tests.
#include <random>

#include "CliRunner.h"
#include "SystemTools.h"

namespace sorvel::clitest {
namespace {

std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (char& c : s) c = char(rng());
    return s;
}

class SplitZipTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        MakeTree();
        // Bytes that do not compress: the set needs several 64 KiB volumes.
        WriteFile(Path("src/noise.bin"), RandomBytes(300000, 9));
    }
    void ExpectTreeIn(const std::string& dir) {
        for (const char* file : {"a.txt", "b.log", "docs/c.txt", "docs/sub/d.bin", "noise.bin"})
            EXPECT_TRUE(ReadFile(Path(dir + "/" + file)) == ReadFile(Path(std::string("src/") + file))) << dir << " " << file;
    }
};

TEST_F(SplitZipTest, ASetOfZipIsRead) {
    if (!fs::exists(kZip)) GTEST_SKIP() << "zip is not installed";
    ASSERT_EQ(Shell(std::string("cd src && ") + kZip + " -q -r -s 64k ../set.zip .", Dir()).Code, 0);
    ASSERT_TRUE(fs::exists(Path("set.z01")));
    const TCliResult t = Cli({"test", "set.zip"});
    EXPECT_EQ(t.Code, 0) << Explain(t);
    const TCliResult x = Cli({"extract", "set.zip", "-o", "out"});
    ASSERT_EQ(x.Code, 0) << Explain(x);
    ExpectTreeIn("out");
    // A missing volume is named.
    fs::rename(Path("set.z02"), Path("away"));
    const TCliResult missing = Cli({"test", "set.zip"});
    EXPECT_EQ(missing.Code, 3) << Explain(missing);
    EXPECT_NE(missing.Err.find("set.z02"), std::string::npos) << missing.Err;
}

TEST_F(SplitZipTest, OurSetPassesTheOtherTools) {
    const TCliResult r = Cli({"create", "ours.zip", "--split", "64k", "-C", "src", "*"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    EXPECT_TRUE(fs::exists(Path("ours.z01")));
    EXPECT_TRUE(fs::exists(Path("ours.z02")));
    EXPECT_FALSE(fs::exists(Path("ours_001.zip")));
    const TCliResult own = Cli({"extract", "ours.zip", "-o", "own"});
    ASSERT_EQ(own.Code, 0) << Explain(own);
    ExpectTreeIn("own");
    if (fs::exists(k7zz)) {
        const TCliResult t = Shell(std::string(k7zz) + " t ours.zip", Dir());
        EXPECT_EQ(t.Code, 0) << Explain(t);
        EXPECT_EQ(t.Out.find("WARNING"), std::string::npos) << t.Out;
    }
    // unzip reads no split sets: zip -s 0 joins one first, and that must pass unzip -t. (zip's joiner
    // mishandles an entry spread over more than two volumes, in its own sets as well: here none is.)
    if (fs::exists(kZip) && fs::exists(kUnzip)) {
        // 100,000 bytes that do not compress make it two volumes, over which no entry can spread further.
        WriteFile(Path("src/some-noise.bin"), RandomBytes(100000, 5));
        ASSERT_EQ(Cli({"create", "two.zip", "--split", "128k", "-C", "src", "-x", "noise.bin", "*"}).Code, 0);
        ASSERT_TRUE(fs::exists(Path("two.z01")));
        const TCliResult joined = Shell(std::string(kZip) + " -q -s 0 two.zip --out joined.zip", Dir());
        ASSERT_EQ(joined.Code, 0) << Explain(joined);
        const TCliResult t = Shell(std::string(kUnzip) + " -tq joined.zip", Dir());
        EXPECT_EQ(t.Code, 0) << Explain(t);
    }
    // The native flavour keeps its own names.
    ASSERT_EQ(Cli({"create", "n.kvx", "--no-password", "--split", "64k", "-C", "src", "*"}).Code, 0);
    EXPECT_TRUE(fs::exists(Path("n_001.kvx")));
}

}  // namespace
}  // namespace sorvel::clitest
