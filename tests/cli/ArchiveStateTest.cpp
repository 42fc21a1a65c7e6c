// Archives that are missing, damaged, not archives, held by others or already there.
#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "app/EngineArchive.h"
#include "platform/FileStream.h"
#include "platform/Stream.h"

namespace sorvel::clitest {
namespace {

class ArchiveStateTest : public CliTest {};

// Every command that opens an archive, whether it reads or writes, must fail the same way when the
// archive is missing: exit code 3, the tool's prefix, one fixed message, and no file made. The add
// and delete cases matter most, because a writing command could otherwise leave an empty archive
// behind.
TEST_F(ArchiveStateTest, AMissingArchiveIsNeverCreated) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", "none.kvx"}, std::vector<std::string>{"add", "none.kvx", "x"},
          std::vector<std::string>{"extract", "none.kvx"}, std::vector<std::string>{"test", "none.kvx"},
          std::vector<std::string>{"delete", "none.kvx", "*"}, std::vector<std::string>{"comment", "none.kvx"},
          std::vector<std::string>{"info", "none.kvx"}}) {
        const TCliResult r = Cli(args);
        EXPECT_EQ(r.Code, 3) << args[0] << "\n" << Explain(r);
        // rfind from position 0 matches only at the start, so this checks that the message begins
        // with the tool's name rather than merely containing it.
        EXPECT_EQ(r.Err.rfind("sorvel-cli: ", 0), 0u) << r.Err;
        // Plain words for the person; the exit code for scripts.
        EXPECT_EQ(r.Err, "sorvel-cli: none.kvx: file not found\n") << args[0];
        EXPECT_FALSE(fs::exists(Path("none.kvx"))) << args[0];
    }
}

TEST_F(ArchiveStateTest, AFileAtTheJournalsNameStopsEveryCommandAndIsKept) {
    MakeTree();
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "a.txt"}).Code, 0);
    const std::string archive = ReadFile(Path("arc.kvx"));
    // Planted beside the archive: never applied, never deleted, and said in plain words.
    WriteFile(Path("arc.kvx.dzj"), "SVDZJRN2 planted by someone else");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", "arc.kvx", "-p", "pw"}, std::vector<std::string>{"info", "arc.kvx", "-p", "pw"},
          std::vector<std::string>{"test", "arc.kvx", "-p", "pw"},
          std::vector<std::string>{"extract", "arc.kvx", "-p", "pw", "-o", "out"},
          std::vector<std::string>{"add", "arc.kvx", "-p", "pw", "-C", "src", "b.log"},
          std::vector<std::string>{"delete", "arc.kvx", "-p", "pw", "a.txt"}}) {
        const TCliResult r = Cli(args);
        EXPECT_EQ(r.Code, 3) << args[0] << "\n" << Explain(r);
        EXPECT_NE(r.Err.find("the rollback journal"), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("was not applied: it is incomplete or damaged"), std::string::npos) << r.Err;
        // The archive is compared byte for byte with the copy taken before the planting, so any
        // change fails the test, including one made by a reading command.
        EXPECT_EQ(ReadFile(Path("arc.kvx")), archive) << args[0];
        EXPECT_EQ(ReadFile(Path("arc.kvx.dzj")), "SVDZJRN2 planted by someone else") << args[0];
        // Extract may create the output folder or not, but it must put nothing into it.
        EXPECT_TRUE(!fs::exists(Path("out")) || fs::is_empty(Path("out"))) << args[0];
    }
}

TEST_F(ArchiveStateTest, CreateRefusesAnExistingFileUnlessForced) {
    MakeTree();
    WriteFile(Path("arc.kvx"), "precious");
    // Without --force, create stops with exit code 2, names the option in its message, and leaves
    // the existing file's contents as they were.
    TCliResult r = Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "a.txt"});
    EXPECT_EQ(r.Code, 2) << Explain(r);
    EXPECT_NE(r.Err.find("--force"), std::string::npos);
    EXPECT_EQ(ReadFile(Path("arc.kvx")), "precious");
    r = Cli({"create", "arc.kvx", "-p", "pw", "--force", "-C", "src", "a.txt"});
    EXPECT_EQ(r.Code, 0) << Explain(r);
    // The forced create replaced the old bytes with a real archive, which test then opens without
    // error.
    EXPECT_EQ(Cli({"test", "arc.kvx", "-p", "pw"}).Code, 0);
}

TEST_F(ArchiveStateTest, NothingMatchedIsReported) {
    MakeTree();
    const TCliResult r = Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "*.nothing"});
    // A pattern that matches nothing ends with exit code 1 and a message, and no empty archive is
    // written.
    EXPECT_EQ(r.Code, 1) << Explain(r);
    EXPECT_NE(r.Err.find("no files matched"), std::string::npos);
    // An archive of nothing is not left behind as if it were a backup.
    EXPECT_FALSE(fs::exists(Path("arc.kvx")));
}

TEST_F(ArchiveStateTest, DamagedItemDataFailsTheTestWithExit1) {
    WriteFile(Path("src/big.bin"), SampleBytes(400000, 7));
    WriteFile(Path("src/small.txt"), "fine\n");
    // Level 0 is used, and big.bin is the first item with 400000 bytes. So offset 150000 falls
    // inside big.bin's data, well away from small.txt and the directory.
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-l", "0", "-C", "src", "big.bin", "small.txt"}).Code, 0);
    std::string bytes = ReadFile(Path("arc.kvx"));
    // XOR with the non-zero mask 0x5A changes each of the 64 bytes from 150000 to 150063, while
    // the file keeps its length.
    for (size_t i = 150000; i < 150064; ++i) bytes[i] = char(bytes[i] ^ 0x5A);
    WriteFile(Path("arc.kvx"), bytes);

    TCliResult r = Cli({"test", "arc.kvx", "-p", "pw"});
    EXPECT_EQ(r.Code, 1) << Explain(r);
    // Each item gets its own status line, so the damaged big.bin fails without hiding the sound
    // small.txt.
    EXPECT_NE(r.Out.find("FAILED  big.bin"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("ok      small.txt"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("FAILED  big.bin: arc.kvx: the data are damaged: size or check sum do not match\n"),
              std::string::npos)
        << r.Out;
    // The engine's raw wording must not reach the person; only the plain message is shown.
    EXPECT_EQ(r.Out.find("Native error"), std::string::npos) << r.Out;

    // Scripts keep the engine's number of the failure.
    r = Cli({"test", "arc.kvx", "-p", "pw", "--json"});
    EXPECT_EQ(r.Code, 1) << Explain(r);
    for (const auto& item : nlohmann::json::parse(r.Out)["items"])
        EXPECT_EQ(item.value("error", 0), item["name"] == "big.bin" ? 8 : 0) << item.dump();

    r = Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out"});
    // Extraction hits the same damage and also ends with exit code 1, worded the same plain way.
    EXPECT_EQ(r.Code, 1) << Explain(r);
    EXPECT_NE(r.Err.find("the data are damaged"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("Native error"), std::string::npos) << r.Err;
}

TEST_F(ArchiveStateTest, SomethingElseThanAnArchiveCannotBeOpened) {
    // Bytes that are not an archive but carry the archive's extension, so the name alone must not
    // get the file opened.
    WriteFile(Path("junk.kvx"), SampleBytes(5000, 9));
    for (const char* command : {"list", "test", "info"}) {
        const TCliResult r = Cli({command, "junk.kvx", "-p", "pw"});
        EXPECT_EQ(r.Code, 3) << command << "\n" << Explain(r);
        EXPECT_EQ(r.Err.rfind("sorvel-cli: ", 0), 0u) << r.Err;
    }
}

TEST_F(ArchiveStateTest, TruncatedArchivesFailWithoutCrashingTheTool) {
    MakeTree();
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "*.*"}).Code, 0);
    const std::string bytes = ReadFile(Path("arc.kvx"));
    for (size_t part = 1; part < 16; ++part) {
        // Cuts fall at part/16 of the length for part 1 to 15. For a 1600-byte archive that is
        // 100, 200, and so on up to 1500 bytes, so the file is never empty and never whole.
        WriteFile(Path("cut.kvx"), bytes.substr(0, bytes.size() * part / 16));
        const TCliResult r = Cli({"test", "cut.kvx", "-p", "pw"});
        // Every cut loses items or the directory: never reported as a sound archive.
        EXPECT_TRUE(r.Code == 1 || r.Code == 3) << "part " << part << "\n" << Explain(r);
        if (r.Code == 1) {
            EXPECT_NE(r.Out.find("failed"), std::string::npos) << "part " << part << "\n" << Explain(r);
        } else {
            EXPECT_FALSE(r.Err.empty()) << "part " << part << "\n" << Explain(r);
        }
    }
}

TEST_F(ArchiveStateTest, ReadingCommandsWorkOnAnArchiveOthersKeepFromWriting) {
    MakeTree();
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "*.*"}).Code, 0);
    // Another opener that reads and denies writing, as a viewer of the archive would.
    TFileStream holder(Path("arc.kvx").string(), fm::OpenRead | fm::ShareDenyWrite);
    for (const char* command : {"list", "test", "info"}) {
        const TCliResult r = Cli({command, "arc.kvx", "-p", "pw"});
        EXPECT_EQ(r.Code, 0) << command << "\n" << Explain(r);
    }
    EXPECT_EQ(Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out"}).Code, 0);
    const TCliResult add = Cli({"add", "arc.kvx", "-p", "pw", "-C", "src", "a.txt"});
    // Add needs to write, which the holder's share mode forbids, so it fails with 3. Extract only
    // reads the archive and succeeds.
    EXPECT_EQ(add.Code, 3) << Explain(add);
}

TEST_F(ArchiveStateTest, AnArchiveTheDesktopProgramShowsCanBeReadButNotChanged) {
    MakeTree();
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "*.*"}).Code, 0);
    // The desktop program's engine, with the archive open as the window opens it.
    TEngineArchive shown;
    shown.SetFileName(Path("arc.kvx").string());
    // The engine holds the archive open for reading and writing, as the window does, and shown
    // stays open until the test ends.
    shown.OpenArchive(kOpenModeReadWrite);
    ASSERT_TRUE(shown.Active());
    for (const char* command : {"list", "test", "info"}) {
        const TCliResult r = Cli({command, "arc.kvx", "-p", "pw"});
        EXPECT_EQ(r.Code, 0) << command << "\n" << Explain(r);
    }
    const TCliResult extracted = Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out"});
    EXPECT_EQ(extracted.Code, 0) << Explain(extracted);
    EXPECT_EQ(ReadFile(Path("out/a.txt")), ReadFile(Path("src/a.txt")));
    // Writers wait for their turn: refused, saying why, and the archive stays as the window shows it.
    const std::string before = ReadFile(Path("arc.kvx"));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"add", "arc.kvx", "-p", "pw", "-C", "src", "a.txt"},
                                                 std::vector<std::string>{"delete", "arc.kvx", "-p", "pw", "a.txt"}}) {
        const TCliResult r = Cli(args);
        EXPECT_EQ(r.Code, 3) << args[0] << "\n" << Explain(r);
        // A refused writer has to say why, not only return the exit code.
        EXPECT_NE(r.Err.find("in use by another process"), std::string::npos) << r.Err;
    }
    // The bytes after both refused writers must match those read before them, proving that neither
    // touched the file.
    EXPECT_EQ(ReadFile(Path("arc.kvx")), before);
    // And the window, for its part, still reads its archive.
    TArchiveItemInfo item;
    // After the tool's runs, the window's engine can still read its first item from the archive it
    // holds open.
    EXPECT_TRUE(shown.ItemAt(0, item));
}

}  // namespace
}  // namespace sorvel::clitest
