// The tool as a child process that a test can watch and signal while it works.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace sorvel::clitest {

// Starts the tool in Dir with stdin from /dev/null and stdout and stderr into Dir + ".out"; without
// SORVEL_PASSWORD.
inline pid_t StartCli(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open((dir.string() + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        unsetenv("SORVEL_PASSWORD");
        std::vector<std::string> strings{SORVEL_CLI_PATH};
        strings.insert(strings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& s : strings) argv.push_back(s.data());
        argv.push_back(nullptr);
        execv(SORVEL_CLI_PATH, argv.data());
        _exit(127);
    }
    return pid;
}

// The exit code, or 128 + the signal that ended it.
inline int WaitExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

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
