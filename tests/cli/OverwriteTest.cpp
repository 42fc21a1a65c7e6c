// What happens to existing files on extraction and to existing items on adding.
#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

class OverwriteTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        MakeTree();
        ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "*.*"}).Code, 0);
        ASSERT_EQ(Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out"}).Code, 0);
        WriteFile(Path("out/a.txt"), "changed by the user");
    }
};

TEST_F(OverwriteTest, NeverKeepsExistingFiles) {
    const TCliResult r = Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out", "--overwrite", "never"});
    EXPECT_EQ(r.Code, 0) << Explain(r);
    EXPECT_EQ(ReadFile(Path("out/a.txt")), "changed by the user");
}

TEST_F(OverwriteTest, WithoutATerminalExistingFilesAreKept) {
    const TCliResult r = Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out"});
    EXPECT_EQ(r.Code, 0) << Explain(r);
    EXPECT_EQ(ReadFile(Path("out/a.txt")), "changed by the user");
    // Asking without a terminal takes the answer that loses nothing too.
    EXPECT_EQ(Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out", "--overwrite", "prompt"}).Code, 0);
    EXPECT_EQ(ReadFile(Path("out/a.txt")), "changed by the user");
}

TEST_F(OverwriteTest, AlwaysReplacesExistingFiles) {
    const TCliResult r = Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out", "--overwrite", "always"});
    EXPECT_EQ(r.Code, 0) << Explain(r);
    EXPECT_EQ(ReadFile(Path("out/a.txt")), ReadFile(Path("src/a.txt")));
}

TEST_F(OverwriteTest, AddingReplacesAnItemUnlessToldNever) {
    WriteFile(Path("src/a.txt"), "second version");
    ASSERT_EQ(Cli({"add", "arc.kvx", "-p", "pw", "-C", "src", "--overwrite", "never", "a.txt"}).Code, 0);
    ASSERT_EQ(Cli({"extract", "arc.kvx", "-p", "pw", "-o", "v1", "a.txt"}).Code, 0);
    EXPECT_NE(ReadFile(Path("v1/a.txt")), "second version");
    ASSERT_EQ(Cli({"add", "arc.kvx", "-p", "pw", "-C", "src", "a.txt"}).Code, 0);
    ASSERT_EQ(Cli({"extract", "arc.kvx", "-p", "pw", "-o", "v2", "a.txt"}).Code, 0);
    EXPECT_EQ(ReadFile(Path("v2/a.txt")), "second version");
}

}  // namespace
}  // namespace sorvel::clitest
