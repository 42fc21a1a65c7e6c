// A new archive and its volumes are written without names and put in place only when complete: links
// planted at those names are never written through, existing files are replaced only with --force, and a
// creation that does not finish leaves no archive.
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

class NewArchivePlacementTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        WriteFile(Path("src/one.bin"), SampleBytes(180000, 11));
        WriteFile(Path("src/two.bin"), SampleBytes(120000, 12));
        WriteFile(Path("victim"), "the victim's file\n");
    }
    TCliResult Create(const std::string& archive, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"create", archive, "-p", "pw", "-l", "0", "-C", "src", "*.*"};
        args.insert(args.end(), extra.begin(), extra.end());
        return Cli(args);
    }
    bool IsLink(const std::string& name) { return fs::is_symlink(fs::symlink_status(Path(name))); }
    // Hidden temporary files left in the directory.
    int TemporaryFiles() {
        int n = 0;
        for (const auto& e : fs::directory_iterator(Dir()))
            if (e.path().filename().string().rfind(".DZ", 0) == 0) ++n;
        return n;
    }
};

TEST_F(NewArchivePlacementTest, APlantedDanglingLinkIsNeverWrittenThrough) {
    fs::create_symlink(Path("elsewhere.kvx"), Path("report.kvx"));
    TCliResult r = Create("report.kvx");
    EXPECT_NE(r.Code, 0) << Explain(r);
    EXPECT_TRUE(IsLink("report.kvx"));
    EXPECT_FALSE(fs::exists(Path("elsewhere.kvx")));
    // --force replaces the link itself.
    r = Create("report.kvx", {"--force"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    EXPECT_FALSE(IsLink("report.kvx"));
    EXPECT_FALSE(fs::exists(Path("elsewhere.kvx")));
    EXPECT_EQ(Cli({"test", "report.kvx", "-p", "pw"}).Code, 0);
    EXPECT_EQ(TemporaryFiles(), 0);
}

TEST_F(NewArchivePlacementTest, ForceReplacesALinkNeverItsTarget) {
    fs::create_symlink(Path("victim"), Path("old.kvx"));
    const TCliResult r = Create("old.kvx", {"--force"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    EXPECT_EQ(ReadFile(Path("victim")), "the victim's file\n");
    EXPECT_FALSE(IsLink("old.kvx"));
    struct stat st {};
    ASSERT_EQ(::stat(Path("old.kvx").c_str(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);  // private while written, a normal file's mode once in place
}

TEST_F(NewArchivePlacementTest, VolumeLinksAreNeverWrittenThroughAndVolumesNeverReplacedWithoutForce) {
    fs::create_symlink(Path("victim"), Path("set_002.kvx"));
    TCliResult r = Create("set.kvx", {"--split", "64k"});
    EXPECT_NE(r.Code, 0) << Explain(r);
    EXPECT_EQ(ReadFile(Path("victim")), "the victim's file\n");
    EXPECT_TRUE(IsLink("set_002.kvx"));
    EXPECT_FALSE(fs::exists(Path("set_001.kvx")));  // nothing of the set is put in place
    EXPECT_FALSE(fs::exists(Path("set.kvx")));
    EXPECT_EQ(TemporaryFiles(), 0);

    fs::remove(Path("set_002.kvx"));
    WriteFile(Path("set_003.kvx"), "an older volume\n");
    r = Create("set.kvx", {"--split", "64k"});
    EXPECT_NE(r.Code, 0) << Explain(r);
    EXPECT_EQ(ReadFile(Path("set_003.kvx")), "an older volume\n");
    EXPECT_FALSE(fs::exists(Path("set_001.kvx")));
    EXPECT_FALSE(fs::exists(Path("set.kvx")));

    fs::create_symlink(Path("victim"), Path("set_002.kvx"));
    r = Create("set.kvx", {"--split", "64k", "--force"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    EXPECT_EQ(ReadFile(Path("victim")), "the victim's file\n");
    EXPECT_FALSE(IsLink("set_002.kvx"));
    EXPECT_NE(ReadFile(Path("set_003.kvx")), "an older volume\n");
    EXPECT_EQ(Cli({"test", "set.kvx", "-p", "pw"}).Code, 0);
    EXPECT_EQ(TemporaryFiles(), 0);
}

// A creation that matches nothing, or is refused, leaves what had the name as it was, even with --force.
TEST_F(NewArchivePlacementTest, AnUnfinishedCreationLeavesTheOldArchive) {
    ASSERT_EQ(Create("old.kvx").Code, 0);
    const std::string before = ReadFile(Path("old.kvx"));
    const TCliResult r = Cli({"create", "old.kvx", "-p", "pw", "--force", "-C", "src", "*.none"});
    EXPECT_EQ(r.Code, 1) << Explain(r);
    EXPECT_EQ(ReadFile(Path("old.kvx")), before);
    EXPECT_EQ(TemporaryFiles(), 0);
}

// Killed while it writes: nothing at all is left beside the archive's name (the file written so far had no
// name, and was private), and a new create is not blocked.
TEST_F(NewArchivePlacementTest, AKilledCreationLeavesNothing) {
    WriteFile(Path("src/big.bin"), SampleBytes(24 << 20, 5));
    const pid_t pid = StartCli(Dir(), {"create", "killed.kvx", "-p", "pw", "-m", "bzip", "-l", "9", "-t", "1", "-C",
                                       "src", "*.*"});
    TChildGuard guard(pid);
    // The file being written, seen through the process's descriptors once it holds data.
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    const std::string here = fs::canonical(Dir()).string() + "/";
    struct stat written {};
    ASSERT_TRUE(WaitFor([&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fds, ec)) {
            std::error_code lec;
            const std::string target = fs::read_symlink(e.path(), lec).string();
            struct stat st {};
            if (target.rfind(here, 0) == 0 && target.find("src/") == std::string::npos &&
                ::stat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
                written = st;
                return true;
            }
        }
        return false;
    }));
    EXPECT_EQ(written.st_mode & 07777, 0600u);
    EXPECT_EQ(written.st_nlink, 0u) << "the file being written has a name";
    ::kill(pid, SIGKILL);
    EXPECT_EQ(guard.Wait(), 128 + SIGKILL);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Dir())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"src", "victim"}));
    fs::remove(Path("src/big.bin"));
    EXPECT_EQ(Create("killed.kvx").Code, 0);
}

}  // namespace
}  // namespace sorvel::clitest
