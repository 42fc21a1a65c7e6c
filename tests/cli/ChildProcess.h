// The tool as a child process that a test can watch and signal while it works.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace sorvel::clitest {

// In a forked child: runs the tool in Dir with Args and without SORVEL_PASSWORD; never returns.
[[noreturn]] inline void ExecCliInChild(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    unsetenv("SORVEL_PASSWORD");
    std::vector<std::string> strings{SORVEL_CLI_PATH};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    execv(SORVEL_CLI_PATH, argv.data());
    _exit(127);
}

// Starts the tool in Dir with stdin from /dev/null and stdout and stderr into Dir + ".out"; without
// SORVEL_PASSWORD.
inline pid_t StartCli(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open((dir.string() + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        ExecCliInChild(dir, args);
    }
    return pid;
}

// The exit code, or 128 + the signal that ended it. A child that has not ended within a minute is killed
// and the test fails saying so (-1), so that a hang costs one test instead of the whole run.
inline int WaitExit(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 12000; ++i) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0) {
            ADD_FAILURE() << "the tool's process " << pid << " cannot be waited for";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "the tool's process " << pid << " did not end within a minute and was killed";
    return -1;
}

// Kills and reaps a child that a test left running (an assertion that returned early).
class TChildGuard {
public:
    explicit TChildGuard(pid_t pid) : m_pid(pid) {}
    ~TChildGuard() {
        if (m_pid <= 0) return;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
    }
    TChildGuard(const TChildGuard&) = delete;
    TChildGuard& operator=(const TChildGuard&) = delete;

    int Wait() {
        const int code = WaitExit(m_pid);
        m_pid = -1;
        return code;
    }

private:
    pid_t m_pid;
};

// Polls Ready until it holds; false after a minute (a wait for a state, not a measured time).
template <typename F>
bool WaitFor(F ready) {
    for (int i = 0; i < 60000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace sorvel::clitest
