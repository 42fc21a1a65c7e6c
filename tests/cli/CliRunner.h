// Runs the real sorvel-cli in a temporary directory and captures its exit code, stdout and stderr.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TestDir.h"

extern char** environ;

namespace sorvel::clitest {

namespace fs = std::filesystem;

struct TCliResult {
    int Code = -1;
    std::string Out;
    std::string Err;
};

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes that compress a little but not to nothing.
inline std::string SampleBytes(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = char("abcdefghij \n"[rng() % 12] ^ (i % 97 == 0 ? rng() & 0x1F : 0));
    return s;
}

// Runs Program with Args in Dir; stdin is /dev/null unless Input names a file. SORVEL_PASSWORD is taken
// out of the environment unless Env sets it.
inline TCliResult RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
                             const std::map<std::string, std::string>& env = {},
                             const std::string& input = "/dev/null") {
    // Kept beside the directory, so that nothing the tool searches sees them.
    const fs::path out = dir.string() + ".stdout";
    const fs::path err = dir.string() + ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("SORVEL_PASSWORD=", 0) == 0) continue;
        envStrings.push_back(entry);
    }
    for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);

    TCliResult result;
    if (spawned != 0) return result;
    int status = 0;
    waitpid(pid, &status, 0);
    result.Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.Out = ReadFile(out);
    result.Err = ReadFile(err);
    fs::remove(out);
    fs::remove(err);
    return result;
}

// A fresh temporary directory per test, removed afterwards, with the tool at hand.
class CliTest : public ::testing::Test {
protected:
    const fs::path& Dir() const { return m_dir; }
    fs::path Path(const std::string& relative) const { return m_dir / relative; }

    TCliResult Cli(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
        return RunProgram(SORVEL_CLI_PATH, args, m_dir, env);
    }

    // A small tree: a.txt, b.log and docs/c.txt, docs/sub/d.bin.
    void MakeTree(const std::string& top = "src") {
        WriteFile(Path(top + "/a.txt"), SampleBytes(3000, 1));
        WriteFile(Path(top + "/b.log"), SampleBytes(70000, 2));
        WriteFile(Path(top + "/docs/c.txt"), "short text\n");
        WriteFile(Path(top + "/docs/sub/d.bin"), SampleBytes(200000, 3));
    }

private:
    test::TTestDir m_testDir;
    fs::path m_dir = m_testDir.Path();
};

// Shows the tool's output when an expectation on its exit code fails.
inline std::string Explain(const TCliResult& r) {
    return "exit " + std::to_string(r.Code) + "\nstdout:\n" + r.Out + "\nstderr:\n" + r.Err;
}

}  // namespace sorvel::clitest
