// Hostile tar archives, written header by header: names that climb out or are absolute, link chains, a file
// entry written through a link, a hard link to a file of the system, a size far beyond the data. Extraction
// makes nothing outside its target and no file for an entry that fails; each refusal is reported.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/DidoZovuvora.h"
#include "engine/TarWriter.h"
#include "format/Errors.h"
#include "platform/TestDir.h"

using namespace sorvel;
using namespace sorvel::test;
namespace fs = std::filesystem;

namespace {

class HostileTar : public ::testing::Test {
protected:
    // Extracts the archive of Entries below out/; the failures reported are kept.
    void Extract(const std::vector<TTarEntry>& Entries) {
        const fs::path archive = fs::path(m_dir.Path()) / "hostile.tar";
        std::ofstream(archive, std::ios::binary) << Tar(Entries);
        TDidoZovuvora engine;
        engine.SetFileName(archive.string());
        engine.OpenArchive();
        fs::create_directories(Out());
        engine.SetBaseDir(Out().string());
        engine.SetFileMasks({"*"});
        engine.Options().SetRecurse(true);
        engine.OnProcessFileFailure = [this](TBaseArchiver&, const std::string& name, TDZVProcessOperation, int,
                                             int, const std::string& message, TDZVAction& action) {
            Failures.push_back(name + ": " + message);
            action = fxaIgnore;
        };
        engine.ExtractFiles();
    }
    fs::path Out() const { return fs::path(m_dir.Path()) / "out"; }
    fs::path Outside() const { return fs::path(m_dir.Path()) / "outside"; }
    bool Reported(const std::string& part) const {
        for (const std::string& f : Failures)
            if (f.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> Failures;

private:
    test::TTestDir m_dir;
};

TEST_F(HostileTar, NamesThatClimbOutOrAreAbsolute) {
    const std::string absolute = (Outside() / "absolute.txt").string();
    Extract({File("../outside/climbed.txt", "x"), File(absolute, "x"), File("a/../../outside/deep.txt", "x"),
             File("fine.txt", "fine")});
    EXPECT_FALSE(fs::exists(Outside()));
    EXPECT_EQ(Failures.size(), 3u);
    std::ifstream fine(Out() / "fine.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fine), {}), "fine");
}

TEST_F(HostileTar, LinkChainsAndAFileThroughALink) {
    fs::create_directories(Outside());
    Extract({Symlink("up", "../outside"), Symlink("chain1", "chain2"), Symlink("chain2", ".."),
             File("up/planted.txt", "x"), File("chain1/outside/planted2.txt", "x"), Folder("dir"),
             Symlink("dir/inner", "../../outside"), File("dir/inner/planted3.txt", "x")});
    EXPECT_TRUE(fs::is_empty(Outside()));
    for (const char* link : {"up", "chain2", "dir/inner"}) {
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(Out() / link))) << link;
        EXPECT_TRUE(Reported(std::string(link))) << link;
    }
}

TEST_F(HostileTar, HardLinkToASystemFileIsRefused) {
    Extract({HardLink("passwd", "/etc/passwd"), HardLink("shadow", "../../../../etc/shadow"), File("own.txt", "own"),
             HardLink("copy.txt", "own.txt")});
    EXPECT_FALSE(fs::exists(fs::symlink_status(Out() / "passwd")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Out() / "shadow")));
    EXPECT_TRUE(Reported("/etc/passwd"));
    EXPECT_TRUE(Reported("etc/shadow"));
    // A hard link within the archive is a copy of the file it names.
    struct stat st {};
    ASSERT_EQ(::stat((Out() / "copy.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 3);
}

// A size far beyond the data: the entry fails when its data ends, no file of it is left (none of zeros at
// full size either), and it takes no time.
TEST_F(HostileTar, HugeDeclaredSizeLeavesNoFile) {
    Extract({File("small.txt", "small"), File("huge.bin", std::string(1000, 'h'), uint64_t(1) << 36)});
    EXPECT_FALSE(fs::exists(Out() / "huge.bin"));
    EXPECT_TRUE(Reported("huge.bin"));
    for (auto& e : fs::directory_iterator(Out())) EXPECT_EQ(e.path().filename(), "small.txt");
}

}  // namespace
