// On a terminal (a pseudo-terminal here): the password is asked without echo, the engine's questions
// are asked with its texts and choices, and a progress line is drawn unless --quiet.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "ChildProcess.h"
#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

// The tool running on the slave side of a pseudo-terminal; the test types and reads on the master side.
class TTerminalRun {
public:
    TTerminalRun(const std::vector<std::string>& args, const fs::path& dir) {
        m_pid = forkpty(&m_master, nullptr, nullptr, nullptr);
        if (m_pid == 0) ExecCliInChild(dir, args);
    }
    ~TTerminalRun() {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_master >= 0) close(m_master);
    }
    TTerminalRun(const TTerminalRun&) = delete;
    TTerminalRun& operator=(const TTerminalRun&) = delete;

    bool Started() const { return m_pid > 0; }

    // Reads until Text has appeared after what earlier waits consumed; false after a timeout or the end.
    bool WaitFor(const std::string& text, int seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (m_output.find(text, m_consumed) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || !ReadSome(200)) return false;
        }
        m_consumed = m_output.find(text, m_consumed) + text.size();
        return true;
    }
    void Type(const std::string& text) { (void)!write(m_master, text.data(), text.size()); }

    // Reads everything up to the end and returns the exit code.
    int Finish() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline && ReadSome(200)) {
        }
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const std::string& Output() const { return m_output; }
    std::string Rest() const { return m_output.substr(m_consumed); }

private:
    // False at the end of output.
    bool ReadSome(int timeoutMs) {
        pollfd p{m_master, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return true;
        char buffer[4096];
        const ssize_t n = read(m_master, buffer, sizeof buffer);
        if (n <= 0) return false;  // EIO once the tool has closed the terminal
        m_output.append(buffer, size_t(n));
        return true;
    }

    int m_master = -1;
    pid_t m_pid = -1;
    bool m_reaped = false;
    std::string m_output;
    size_t m_consumed = 0;
};

class TerminalTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        MakeTree();
        ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "*.*"}).Code, 0);
    }
};

TEST_F(TerminalTest, ThePasswordIsAskedWithoutEchoUntilItFits) {
    TTerminalRun run({"list", "arc.kvx"}, Dir());
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitFor("Enter the password for the archive: ")) << run.Output();
    run.Type("wrong\n");
    ASSERT_TRUE(run.WaitFor("sorvel-cli: Invalid Password!")) << run.Output();
    ASSERT_TRUE(run.WaitFor("Enter the password for the archive: ")) << run.Output();
    run.Type("pw\n");
    ASSERT_TRUE(run.WaitFor("Modified")) << run.Output();
    EXPECT_EQ(run.Finish(), 0) << run.Output();
    EXPECT_NE(run.Output().find("docs/sub/d.bin"), std::string::npos);
    EXPECT_EQ(run.Output().find("wrong"), std::string::npos) << "echoed:\n" << run.Output();
}

TEST_F(TerminalTest, ExistingFilesAreAskedAboutWithTheEngineText) {
    ASSERT_EQ(Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out"}).Code, 0);
    WriteFile(Path("out/a.txt"), "mine");
    WriteFile(Path("out/b.log"), "mine too");
    TTerminalRun run({"extract", "arc.kvx", "-p", "pw", "-o", "out"}, Dir());
    ASSERT_TRUE(run.WaitFor("Overwrite file \"")) << run.Output();
    ASSERT_TRUE(run.WaitFor("[y] Yes  [n] No  [N] No to All  [A] Yes to All: ")) << run.Output();
    run.Type("y\n");
    ASSERT_TRUE(run.WaitFor("[y] Yes  [n] No  [N] No to All  [A] Yes to All: ")) << run.Output();
    run.Type("N\n");  // no to all: nothing further is asked or replaced
    EXPECT_EQ(run.Finish(), 0) << run.Output();
    EXPECT_EQ(run.Rest().find("Overwrite file"), std::string::npos) << run.Output();
    // Items come in archive order: a.txt was replaced, b.log kept.
    EXPECT_EQ(ReadFile(Path("out/a.txt")), ReadFile(Path("src/a.txt")));
    EXPECT_EQ(ReadFile(Path("out/b.log")), "mine too");
}

TEST_F(TerminalTest, AProgressLineIsDrawnUnlessQuiet) {
    WriteFile(Path("big/data.bin"), SampleBytes(8 << 20, 5));
    TTerminalRun loud({"create", "big.kvx", "-p", "pw", "-m", "bzip", "-C", "big", "*.*"}, Dir());
    EXPECT_EQ(loud.Finish(), 0) << loud.Output();
    EXPECT_NE(loud.Output().find("%"), std::string::npos) << loud.Output();
    EXPECT_NE(loud.Output().find("\033[K"), std::string::npos);

    TTerminalRun quiet({"create", "quiet.kvx", "-q", "-p", "pw", "-C", "big", "*.*"}, Dir());
    EXPECT_EQ(quiet.Finish(), 0) << quiet.Output();
    EXPECT_EQ(quiet.Output().find("%"), std::string::npos) << quiet.Output();
}

}  // namespace
}  // namespace sorvel::clitest
