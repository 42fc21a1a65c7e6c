// Passwords: the check entry refuses a wrong one before anything happens, and every source of a
// password (option, file, environment) is taken.
#include <csignal>

#include "ChildProcess.h"
#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

class PasswordTest : public CliTest {
protected:
    // Every test starts from an archive of the sample tree whose password is "right".
    void SetUp() override {
        CliTest::SetUp();
        MakeTree();
        ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "right", "-C", "src", "*.*"}).Code, 0);
    }
};

TEST_F(PasswordTest, AWrongPasswordEndsEveryCommandWithExit3) {
    // Each reading command, and comment without --set, fails with exit 3 and the same message.
    for (const char* command : {"list", "extract", "test", "info", "comment"}) {
        const TCliResult r = Cli({command, "arc.kvx", "-p", "wrong"});
        EXPECT_EQ(r.Code, 3) << command << "\n" << Explain(r);
        EXPECT_NE(r.Err.find("sorvel-cli: Invalid Password!"), std::string::npos) << command << "\n" << r.Err;
    }
    const auto before = ReadFile(Path("arc.kvx"));
    // The modifying commands are refused the same way. The byte comparison after the loop shows
    // the archive file was not rewritten.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"add", "arc.kvx", "-p", "wrong", "-C", "src", "a.txt"},
          std::vector<std::string>{"delete", "arc.kvx", "-p", "wrong", "*"},
          std::vector<std::string>{"comment", "arc.kvx", "-p", "wrong", "--set", "x"}}) {
        const TCliResult r = Cli(args);
        EXPECT_EQ(r.Code, 3) << args[0] << "\n" << Explain(r);
    }
    EXPECT_EQ(ReadFile(Path("arc.kvx")), before);
    EXPECT_FALSE(fs::exists(Path("a.txt")));
    // A refused extraction leaves no trace, not even its output directory.
    EXPECT_EQ(Cli({"extract", "arc.kvx", "-p", "wrong", "-o", "out/new"}).Code, 3);
    // Even the parent "out" is absent, so no directory of the -o path is made before the password
    // is checked.
    EXPECT_FALSE(fs::exists(Path("out")));
}

TEST_F(PasswordTest, NoPasswordWithoutATerminalIsRefused) {
    // With no -p, no password file, no SORVEL_PASSWORD and no terminal to ask on, the run fails
    // with exit 3. The message points to SORVEL_PASSWORD.
    const TCliResult r = Cli({"list", "arc.kvx"});
    EXPECT_EQ(r.Code, 3) << Explain(r);
    EXPECT_NE(r.Err.find("Invalid Password!"), std::string::npos);
    EXPECT_NE(r.Err.find("SORVEL_PASSWORD"), std::string::npos);
}

TEST_F(PasswordTest, PasswordFileAndEnvironmentAreTaken) {
    // Only the first line of a password file is used. The second line, and a CRLF ending in the
    // next file, are not part of the password.
    WriteFile(Path("pw.txt"), "right\nsecond line\n");
    EXPECT_EQ(Cli({"test", "arc.kvx", "--password-file", "pw.txt"}).Code, 0);
    WriteFile(Path("crlf.txt"), "right\r\n");
    EXPECT_EQ(Cli({"test", "arc.kvx", "--password-file", "crlf.txt"}).Code, 0);
    EXPECT_EQ(Cli({"test", "arc.kvx"}, {{"SORVEL_PASSWORD", "right"}}).Code, 0);
    EXPECT_EQ(Cli({"test", "arc.kvx"}, {{"SORVEL_PASSWORD", "wrong"}}).Code, 3);
    // The option comes first.
    EXPECT_EQ(Cli({"test", "arc.kvx", "-p", "right"}, {{"SORVEL_PASSWORD", "wrong"}}).Code, 0);
    const TCliResult missing = Cli({"test", "arc.kvx", "--password-file", "nope.txt"});
    // A password file that cannot be read is a usage error (exit 2), unlike a wrong password (exit
    // 3).
    EXPECT_EQ(missing.Code, 2) << Explain(missing);
}

TEST_F(PasswordTest, AnArchiveWithoutPasswordOpensWithAnyPassword) {
    ASSERT_EQ(Cli({"create", "open.kvx", "--no-password", "-C", "src", "a.txt"}).Code, 0);
    EXPECT_EQ(Cli({"test", "open.kvx"}).Code, 0);
    // An unencrypted archive ignores any password given.
    EXPECT_EQ(Cli({"test", "open.kvx", "-p", "anything"}).Code, 0);
    const TCliResult r = Cli({"info", "open.kvx", "--json"});
    // The raw text is searched, so this relies on the JSON being printed with ": " between key and
    // value.
    EXPECT_NE(r.Out.find("\"password_check_encrypted\": false"), std::string::npos) << r.Out;
    ASSERT_EQ(Cli({"extract", "open.kvx", "-o", "out"}).Code, 0);
    EXPECT_EQ(ReadFile(Path("out/a.txt")), ReadFile(Path("src/a.txt")));
}

TEST_F(PasswordTest, APasswordFileIsReadOneBoundedLineAtATime) {
    WriteFile(Path("long.txt"), std::string(64 * 1024 + 1, 'x') + "\n");
    // /dev/zero never ends and has no newline, so reading must stop at the limit rather than at
    // the end. The 65537-character line is one over it; both give exit 2.
    for (const char* file : {"/dev/zero", "long.txt"}) {
        const TCliResult r = Cli({"test", "arc.kvx", "--password-file", file});
        EXPECT_EQ(r.Code, 2) << file << "\n" << Explain(r);
        EXPECT_NE(r.Err.find("longer than 64 KiB"), std::string::npos) << r.Err;
    }
    WriteFile(Path("exact.txt"), std::string(64 * 1024, 'x') + "\n");
    // A line of exactly 65536 characters is accepted as a password, so the run gets as far as the
    // check and fails with 3.
    EXPECT_EQ(Cli({"test", "arc.kvx", "--password-file", "exact.txt"}).Code, 3);
}

TEST_F(PasswordTest, APasswordOnTheCommandLineLeavesTheProcessList) {
    WriteFile(Path("src/big.txt"), SampleBytes(3000000, 4));
    // A 3,000,000-byte item under ppm on one thread keeps a later test run busy long enough to
    // inspect /proc.
    ASSERT_EQ(Cli({"create", "slow.kvx", "-p", "pw-Zq81", "-m", "ppm", "-t", "1", "-C", "src", "big.txt"}).Code, 0);
    // Six spellings: separate value, "=", attached value, long option with separate value, grouped
    // after -q, and grouped with the value attached.
    for (const std::vector<std::string>& given : {std::vector<std::string>{"-p", "pw-Zq81"},
                                                  std::vector<std::string>{"--password=pw-Zq81"},
                                                  std::vector<std::string>{"-ppw-Zq81"},
                                                  std::vector<std::string>{"--password", "pw-Zq81"},
                                                  std::vector<std::string>{"-qp", "pw-Zq81"},
                                                  std::vector<std::string>{"-qppw-Zq81"}}) {
        std::vector<std::string> args{"test", "slow.kvx", "-t", "1"};
        args.insert(args.end(), given.begin(), given.end());
        const pid_t pid = StartCli(Dir(), args);
        TChildGuard child(pid);
        const std::string cmdline = "/proc/" + std::to_string(pid) + "/cmdline";
        // Once the tool works on the items its arguments have been parsed and wiped.
        std::string seen;
        ASSERT_TRUE(WaitFor([&] {
            seen = ReadFile(cmdline);
            // Success requires the archive name still present but the password gone, so the
            // argument was overwritten in place, not dropped along with the whole command line.
            return seen.find("slow.kvx") != std::string::npos && seen.find("pw-Zq81") == std::string::npos;
        })) << seen;
        kill(pid, SIGTERM);
        // Stopped by SIGTERM, the child must report 128 + SIGTERM. On failure, its captured output
        // file is shown.
        EXPECT_EQ(child.Wait(), 128 + SIGTERM) << ReadFile(Dir().string() + ".out");
    }
}

}  // namespace
}  // namespace sorvel::clitest
