// SIGINT and SIGTERM cancel through the engine: an extraction leaves no partial file, a change of the
// archive is rolled back to the same bytes, and a password prompt gives the terminal its echo back.
// The tool runs as a real child process; the terminal is a pseudo-terminal.
#include <pty.h>
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <cstring>

#include "ChildProcess.h"
#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

class SignalTest : public CliTest {
protected:
    std::vector<std::string> Entries(const fs::path& dir) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A text of a few MB that the PPM codec takes its time over, in both directions.
    void MakeSlowArchive() {
        WriteFile(Path("src/big.txt"), SampleBytes(4000000, 9));
        WriteFile(Path("src/small.txt"), "small\n");
        ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-m", "ppm", "-t", "1", "-C", "src", "*"}).Code, 0);
    }
};

TEST_F(SignalTest, ExtractionLeavesNoTemporaryFile) {
    WriteFile(Path("src/a.txt"), "first\n");  // whole and in place before the slow one is begun
    MakeSlowArchive();
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove_all(Path("out"));
        fs::create_directories(Path("out"));
        const pid_t pid = StartCli(Dir(), {"extract", "arc.kvx", "-p", "pw", "-t", "1", "--no-flush", "-o", "out"});
        TChildGuard child(pid);
        ASSERT_TRUE(WaitFor([&] { return !Entries(Path("out")).empty(); }));
        kill(pid, signal);
        EXPECT_EQ(child.Wait(), 128 + signal);
        EXPECT_EQ(Entries(Path("out")), std::vector<std::string>{"a.txt"}) << ReadFile(Dir().string() + ".out");
    }
}

TEST_F(SignalTest, AChangeOfTheArchiveIsRolledBack) {
    WriteFile(Path("first.txt"), "first\n");
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-m", "ppm", "first.txt"}).Code, 0);
    WriteFile(Path("add/big.txt"), SampleBytes(4000000, 10));
    const std::string before = ReadFile(Path("arc.kvx"));
    const std::vector<std::string> entries = Entries(Dir());
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        const pid_t pid = StartCli(Dir(), {"add", "arc.kvx", "-p", "pw", "-t", "1", "-C", "add", "big.txt"});
        TChildGuard child(pid);
        ASSERT_TRUE(WaitFor([&] { return fs::file_size(Path("arc.kvx")) != before.size(); }));
        kill(pid, signal);
        EXPECT_EQ(child.Wait(), 128 + signal);
        EXPECT_EQ(ReadFile(Path("arc.kvx")), before);
        EXPECT_EQ(Entries(Dir()), entries);
    }
    EXPECT_EQ(Cli({"test", "arc.kvx", "-p", "pw"}).Code, 0);
}

TEST_F(SignalTest, APromptGivesTheTerminalItsEchoBack) {
    WriteFile(Path("a.txt"), "a\n");
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "a.txt"}).Code, 0);
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(Dir().c_str()) != 0) _exit(126);
            unsetenv("SORVEL_PASSWORD");
            execl(SORVEL_CLI_PATH, SORVEL_CLI_PATH, "test", "arc.kvx", static_cast<char*>(nullptr));
            _exit(127);
        }
        TChildGuard child(pid);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        std::string shown;
        ASSERT_TRUE(WaitFor([&] {
            char buffer[256];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) shown.append(buffer, size_t(n));
            return shown.find("Enter the password") != std::string::npos;
        })) << shown;
        termios settings{};
        ASSERT_TRUE(WaitFor([&] { return tcgetattr(master, &settings) == 0 && !(settings.c_lflag & ECHO); }));
        kill(pid, signal);
        EXPECT_EQ(child.Wait(), 128 + signal);
        ASSERT_EQ(tcgetattr(master, &settings), 0);
        EXPECT_TRUE(settings.c_lflag & ECHO);
        close(master);
    }
}

}  // namespace
}  // namespace sorvel::clitest
