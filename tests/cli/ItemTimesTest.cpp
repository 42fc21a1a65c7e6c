// Last-write times: a ZIP item keeps the file's own seconds (its extended timestamp, read unsigned up to
// 2106) so that every reader gives them back; times an archive cannot hold are said once per command.
#include <sys/stat.h>

#include "CliRunner.h"
#include "SystemTools.h"

namespace sorvel::clitest {
namespace {

constexpr int64_t k2040OddSecond = 2222164801;  // 2040-06-01 12:00:01 UTC
constexpr int64_t k2021OddSecond = 1614834367;  // 2021-03-04 05:06:07 UTC
constexpr int64_t k2110 = 4417977601;           // 2110-01-01 00:00:01 UTC
constexpr int64_t k1975 = 157766401;            // 1975-01-01 00:00:01 UTC

void SetTime(const fs::path& file, int64_t seconds) {
    const struct timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

int64_t TimeOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return -1;
    return int64_t(st.st_mtime);
}

class ItemTimesTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        WriteFile(Path("src/future.txt"), "dated 2040");
        WriteFile(Path("src/odd.txt"), "an odd second");
        SetTime(Path("src/future.txt"), k2040OddSecond);
        SetTime(Path("src/odd.txt"), k2021OddSecond);
    }
};

// What this tool writes, every reader gives back to the second; and what zip writes, this tool does.
TEST_F(ItemTimesTest, EveryReaderGetsTheSecondsBack) {
    ASSERT_EQ(Cli({"create", "t.zip", "-C", "src", "future.txt", "odd.txt"}).Code, 0);
    const std::vector<std::pair<const char*, std::string>> readers = {
        {kUnzip, std::string(kUnzip) + " -q t.zip -d unzip"},
        {k7zz, std::string(k7zz) + " x -bd -bso0 t.zip -o7zz"},
        {kBsdtar, "mkdir bsdtar && " + std::string(kBsdtar) + " -xf t.zip -C bsdtar"},
    };
    for (const auto& [tool, command] : readers) {
        if (!fs::exists(tool)) continue;
        const TCliResult r = Shell(command, Dir());
        ASSERT_EQ(r.Code, 0) << command << "\n" << Explain(r);
        const std::string dir = fs::path(tool).filename().string();
        EXPECT_EQ(TimeOf(Path(dir + "/future.txt")), k2040OddSecond) << tool;
        EXPECT_EQ(TimeOf(Path(dir + "/odd.txt")), k2021OddSecond) << tool;
    }
    ASSERT_EQ(Cli({"extract", "t.zip", "-o", "own"}).Code, 0);
    EXPECT_EQ(TimeOf(Path("own/future.txt")), k2040OddSecond);
    EXPECT_EQ(TimeOf(Path("own/odd.txt")), k2021OddSecond);
    if (fs::exists(kZip)) {
        ASSERT_EQ(Shell(std::string("cd src && ") + kZip + " -q ../z.zip future.txt odd.txt", Dir()).Code, 0);
        ASSERT_EQ(Cli({"extract", "z.zip", "-o", "fromzip"}).Code, 0);
        EXPECT_EQ(TimeOf(Path("fromzip/future.txt")), k2040OddSecond);
        EXPECT_EQ(TimeOf(Path("fromzip/odd.txt")), k2021OddSecond);
    }
}

// A time the archive cannot hold is stored as the nearest one it can, and said once for the command.
TEST_F(ItemTimesTest, TimesOutOfRangeAreSaidOnce) {
    WriteFile(Path("src/old.txt"), "1975");
    WriteFile(Path("src/far.txt"), "2110");
    SetTime(Path("src/old.txt"), k1975);
    SetTime(Path("src/far.txt"), k2110);
    const TCliResult kvx = Cli({"create", "t.kvx", "--no-password", "-C", "src", "*"});
    EXPECT_EQ(kvx.Code, 0) << Explain(kvx);
    const std::string note = "2 files have last-write times outside 1980 to 2107, which a .kvx archive cannot hold";
    EXPECT_NE(kvx.Err.find(note), std::string::npos) << kvx.Err;
    EXPECT_EQ(kvx.Err.find("outside", kvx.Err.find(note) + note.size()), std::string::npos) << kvx.Err;
    // A ZIP holds 1975 (its timestamp counts from 1970), not 2110.
    const TCliResult zip = Cli({"create", "t.zip", "-C", "src", "*"});
    EXPECT_EQ(zip.Code, 0) << Explain(zip);
    EXPECT_NE(zip.Err.find("1 file has a last-write time outside 1970 to 2106"), std::string::npos) << zip.Err;
    ASSERT_EQ(Cli({"extract", "t.zip", "-o", "out"}).Code, 0);
    EXPECT_EQ(TimeOf(Path("out/old.txt")), k1975);
    EXPECT_EQ(TimeOf(Path("out/future.txt")), k2040OddSecond);
    // The files in range say nothing.
    const TCliResult quiet = Cli({"create", "q.kvx", "--no-password", "-C", "src", "future.txt", "odd.txt"});
    EXPECT_EQ(quiet.Err.find("outside"), std::string::npos) << quiet.Err;
}

}  // namespace
}  // namespace sorvel::clitest
