// An extraction killed outright (no clean-up at all) leaves extracted bytes only under the names of complete
// items: files being written have no name until they are whole.
#include <signal.h>

#include <map>
#include <string>

#include "ChildProcess.h"
#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

class KilledExtractionTest : public CliTest {};

TEST_F(KilledExtractionTest, OnlyCompleteItemsHaveNames) {
    std::map<std::string, std::string> files;
    // 80 files of 120000 up to 199000 bytes, each from a different seed, so a truncated or swapped
    // file cannot match another's contents.
    for (int i = 0; i < 80; ++i) {
        const std::string name = "f" + std::to_string(1000 + i) + ".bin";
        files[name] = SampleBytes(size_t(120000 + i * 1000), unsigned(i));
        WriteFile(Path("src/" + name), files[name]);
    }
    ASSERT_EQ(Cli({"create", "a.kvx", "-p", "pw", "-m", "bzip", "-C", "src", "*.*"}).Code, 0);
    // The extraction is killed once 1, 20 and then 50 entries have appeared, each time into its
    // own output directory.
    for (size_t after : {1u, 20u, 50u}) {
        const fs::path out = Path("out" + std::to_string(after));
        const pid_t pid = StartCli(Dir(), {"extract", "a.kvx", "-p", "pw", "-t", "1", "--no-flush", "-o",
                                           out.filename().string()});
        TChildGuard guard(pid);
        // Counting stops at the first error, so an output directory that does not exist yet counts
        // as 0 entries.
        const auto count = [&] {
            size_t n = 0;
            std::error_code ec;
            for (auto it = fs::directory_iterator(out, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
            return n;
        };
        ASSERT_TRUE(WaitFor([&] { return count() >= after; }));
        ::kill(pid, SIGKILL);
        // The child must have died from the signal, which the guard reports as 128 plus the signal
        // number.
        EXPECT_EQ(guard.Wait(), 128 + SIGKILL);
        size_t seen = 0;
        for (const auto& e : fs::directory_iterator(out)) {
            const std::string name = e.path().filename().string();
            // Any name that is not one of the input files, such as a partial file under another
            // name, fails the test at once.
            ASSERT_TRUE(files.count(name)) << "left behind: " << name;
            EXPECT_EQ(ReadFile(e.path()), files[name]) << name << " is not complete";
            ++seen;
        }
        EXPECT_GE(seen, after);
        // If all 80 files appeared, the kill came too late to show anything about partial files.
        EXPECT_LT(seen, files.size()) << "killed too late to tell";
    }
}

}  // namespace
}  // namespace sorvel::clitest
