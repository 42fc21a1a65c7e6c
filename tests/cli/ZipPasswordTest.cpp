// Passwords of ZIP archives, which have no check entry: a given password must open at least one encrypted
// item before anything is created, adding to an encrypted ZIP needs that password, and an empty password
// never makes an unencrypted archive.
#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "SystemTools.h"

namespace sorvel::clitest {
namespace {

class ZipPasswordTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        MakeTree();
        // Empty and nested folders: a wrong password must not leave even these behind.
        fs::create_directories(Path("src/empty"));
        fs::create_directories(Path("src/deep/er/est"));
        ASSERT_EQ(Cli({"create", "enc.zip", "-p", "right", "-C", "src", "*"}).Code, 0);
    }

    std::string Encryption(const std::string& archive, const std::string& password) {
        const TCliResult r = Cli({"info", archive, "-p", password, "--json"});
        EXPECT_EQ(r.Code, 0) << Explain(r);
        return nlohmann::json::parse(r.Out).value("encryption", "");
    }
};

TEST_F(ZipPasswordTest, AddingToAnEncryptedZipNeedsItsPassword) {
    WriteFile(Path("new/n.txt"), "new item");
    const std::string before = ReadFile(Path("enc.zip"));
    for (const std::vector<std::string>& password : {std::vector<std::string>{}, {"-p", "wrong"}}) {
        std::vector<std::string> args = {"add", "enc.zip", "-C", "new", "n.txt"};
        args.insert(args.end(), password.begin(), password.end());
        const TCliResult r = Cli(args);
        EXPECT_EQ(r.Code, 3) << Explain(r);
        EXPECT_NE(r.Err.find("Invalid Password!"), std::string::npos) << r.Err;
        EXPECT_EQ(ReadFile(Path("enc.zip")), before);
    }
    const TCliResult r = Cli({"add", "enc.zip", "-p", "right", "-C", "new", "n.txt"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    EXPECT_EQ(Encryption("enc.zip", "right"), "all");
    ASSERT_EQ(Cli({"extract", "enc.zip", "-p", "right", "-o", "out", "n.txt"}).Code, 0);
    EXPECT_EQ(ReadFile(Path("out/n.txt")), "new item");
    if (fs::exists(k7zz)) {
        const TCliResult t = Shell(std::string(k7zz) + " t -pright enc.zip", Dir());
        EXPECT_EQ(t.Code, 0) << Explain(t);
    }
}

TEST_F(ZipPasswordTest, AnEmptyPasswordIsAUsageError) {
    WriteFile(Path("empty.txt"), "");
    const std::vector<std::vector<std::string>> commands = {
        {"create", "n.zip", "-p", "", "-C", "src", "a.txt"},
        {"create", "n.zip", "--password-file", "empty.txt", "-C", "src", "a.txt"},
        {"create", "n.kvx", "-p", "", "-C", "src", "a.txt"},
        {"add", "enc.zip", "-p", "", "-C", "src", "a.txt"},
    };
    const std::string before = ReadFile(Path("enc.zip"));
    for (const auto& args : commands) {
        const TCliResult r = Cli(args);
        EXPECT_EQ(r.Code, 2) << args[3] << "\n" << Explain(r);
        EXPECT_NE(r.Err.find("the password is empty"), std::string::npos) << r.Err;
    }
    const TCliResult env = Cli({"create", "n.zip", "-C", "src", "a.txt"}, {{"SORVEL_PASSWORD", ""}});
    EXPECT_EQ(env.Code, 2) << Explain(env);
    EXPECT_FALSE(fs::exists(Path("n.zip")));
    EXPECT_FALSE(fs::exists(Path("n.kvx")));
    EXPECT_EQ(ReadFile(Path("enc.zip")), before);
    // Leaving the password out is the way to a plain ZIP.
    ASSERT_EQ(Cli({"create", "plain.zip", "-C", "src", "a.txt"}).Code, 0);
    EXPECT_EQ(Encryption("plain.zip", "x"), "none");
}

// A wrong password on an AES ZIP is refused before anything is made: not the target, not a folder.
TEST_F(ZipPasswordTest, AWrongPasswordCreatesNothingAtAll) {
    for (const char* out : {"out", "."}) {
        const TCliResult r = Cli({"extract", "enc.zip", "-p", "wrong", "-o", out});
        EXPECT_EQ(r.Code, 3) << Explain(r);
        EXPECT_NE(r.Err.find("Invalid Password!"), std::string::npos) << r.Err;
    }
    EXPECT_FALSE(fs::exists(Path("out")));
    for (const char* made : {"a.txt", "empty", "deep", "docs"}) EXPECT_FALSE(fs::exists(Path(made))) << made;
    const TCliResult t = Cli({"test", "enc.zip", "-p", "wrong"});
    EXPECT_EQ(t.Code, 3) << Explain(t);
    EXPECT_NE(t.Err.find("Invalid Password!"), std::string::npos) << t.Err;
    ASSERT_EQ(Cli({"extract", "enc.zip", "-p", "right", "-o", "out"}).Code, 0);
    EXPECT_TRUE(fs::is_directory(Path("out/empty")));
    EXPECT_TRUE(fs::is_directory(Path("out/deep/er/est")));
    EXPECT_EQ(ReadFile(Path("out/docs/sub/d.bin")), ReadFile(Path("src/docs/sub/d.bin")));
}

// Items under two passwords: each one the given password does not open is a password matter, never a
// damaged item, and its bytes are never decoded under the wrong key.
TEST_F(ZipPasswordTest, ItemsUnderAnotherPasswordSayPassword) {
    if (!fs::exists(k7zz)) GTEST_SKIP() << "7zz is not installed";
    WriteFile(Path("other/x1.txt"), SampleBytes(50000, 7));
    WriteFile(Path("other/x2.txt"), SampleBytes(300, 8));
    ASSERT_EQ(Shell(std::string("cd other && ") + k7zz + " a -bd -tzip -mem=AES256 -pother ../enc.zip x1.txt x2.txt",
                    Dir())
                  .Code,
              0);
    const TCliResult r = Cli({"test", "enc.zip", "-p", "right"});
    EXPECT_EQ(r.Code, 1) << Explain(r);
    for (const char* name : {"x1.txt", "x2.txt"}) {
        const size_t line = r.Out.find(std::string("FAILED  ") + name);
        ASSERT_NE(line, std::string::npos) << name << "\n" << r.Out;
        const std::string text = r.Out.substr(line, r.Out.find('\n', line) - line);
        EXPECT_NE(text.find("password"), std::string::npos) << text;
        EXPECT_EQ(text.find("check sum"), std::string::npos) << text;
    }
    EXPECT_NE(r.Out.find("ok      a.txt"), std::string::npos) << r.Out;
    const TCliResult e = Cli({"extract", "enc.zip", "-p", "right", "-o", "out"});
    EXPECT_EQ(e.Code, 1) << Explain(e);
    EXPECT_FALSE(fs::exists(Path("out/x1.txt")));
    EXPECT_EQ(ReadFile(Path("out/a.txt")), ReadFile(Path("src/a.txt")));
}

// A changed byte of an AES item's data fails that item alone, whether the workers decode it ahead or it is
// decoded in its turn: no file of it is made, and every other file comes back whole.
TEST_F(ZipPasswordTest, AChangedByteFailsItsAesItemAloneWithAndWithoutWorkers) {
    std::string bytes = ReadFile(Path("enc.zip"));
    const std::string name = "docs/sub/d.bin";
    const size_t at = bytes.find(name);  // its local header: the data follow the fields, salt and verifier
    ASSERT_NE(at, std::string::npos);
    bytes[at + name.size() + 200] ^= 0x20;
    WriteFile(Path("enc.zip"), bytes);
    for (const std::string threads : {"1", "2"}) {
        SCOPED_TRACE(threads);
        const TCliResult r = Cli({"extract", "enc.zip", "-p", "right", "-t", threads, "-o", "out" + threads});
        EXPECT_EQ(r.Code, 1) << Explain(r);
        EXPECT_NE(r.Err.find("d.bin"), std::string::npos) << r.Err;
        EXPECT_FALSE(fs::exists(Path("out" + threads + "/docs/sub/d.bin")));
        for (const std::string file : {"a.txt", "b.log", "docs/c.txt"})
            EXPECT_EQ(ReadFile(Path("out" + threads + "/" + file)), ReadFile(Path("src/" + file))) << file;
    }
}

}  // namespace
}  // namespace sorvel::clitest
