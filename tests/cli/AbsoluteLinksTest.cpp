// Links to absolute paths: refused on extraction by default, made as stored with --keep-absolute-links;
// a link that climbs out of the target by ".." stays refused either way.
#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

class AbsoluteLinksTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        MakeTree();
        m_absolute = fs::absolute(Path("src/a.txt")).string();
        fs::create_symlink(m_absolute, Path("src/abs"));
        fs::create_symlink("../../outside", Path("src/docs/climbs"));
        fs::create_symlink("docs/c.txt", Path("src/rel"));
    }
    std::string m_absolute;
};

TEST_F(AbsoluteLinksTest, RefusedByDefaultKeptOnRequest) {
    for (const char* archive : {"l.kvx", "l.zip"}) {
        ASSERT_EQ(Cli({"create", archive, "--no-password", "-C", "src", "*"}).Code, 0) << archive;
        const TCliResult refused = Cli({"extract", archive, "-o", "default"});
        EXPECT_EQ(refused.Code, 1) << archive << "\n" << Explain(refused);
        EXPECT_FALSE(fs::is_symlink(Path("default/abs"))) << archive;
        EXPECT_FALSE(fs::exists(Path("default/abs"))) << archive;

        const TCliResult kept = Cli({"extract", archive, "-o", "kept", "--keep-absolute-links"});
        EXPECT_EQ(kept.Code, 1) << archive << "\n" << Explain(kept);  // the climbing link still fails the run
        ASSERT_TRUE(fs::is_symlink(Path("kept/abs"))) << archive << "\n" << kept.Err;
        EXPECT_EQ(fs::read_symlink(Path("kept/abs")).string(), m_absolute);
        EXPECT_EQ(fs::read_symlink(Path("kept/rel")).string(), "docs/c.txt");
        EXPECT_FALSE(fs::is_symlink(Path("kept/docs/climbs"))) << archive;
        EXPECT_NE(kept.Err.find("climbs"), std::string::npos) << kept.Err;
        EXPECT_EQ(kept.Err.find("abs\""), std::string::npos) << kept.Err;
        fs::remove_all(Path("default"));
        fs::remove_all(Path("kept"));
    }
}

}  // namespace
}  // namespace sorvel::clitest
