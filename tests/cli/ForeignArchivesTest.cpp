// Archives of other kinds, made here by the real tools (tar with each compression, cpio, 7zz, xorriso,
// dpkg-deb, gzip, xz, zstd): listed, extracted to a tree equal to the source (bytes, types, modes, link
// targets, times to the second), tested (a flipped byte in a compressed one is found), converted to .kvx and
// .zip and back, and refused for every change. A kind whose tool is missing skips its case.
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <ostream>

#include "cli/SystemTools.h"

namespace sorvel::clitest {
namespace {

constexpr std::time_t kTreeTime = 981173107;  // 2001-02-03 04:05:07 UTC, an odd second

struct TKindCase {
    const char* Name;
    const char* File;       // the archive made in the test directory
    const char* Tool;       // the program the command needs
    const char* Command;    // run in the test directory, with the tree in src/
    bool Tree;              // a tree of names (else one compressed file of src/a.txt)
    bool Compressed;        // a flipped byte in the middle is damage that test finds
    bool DirectoryTimes;    // the kind keeps the times of directories
};

// Test reports name the case instead of dumping its bytes.
void PrintTo(const TKindCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TKindCase kKinds[] = {
    {"tar", "t.tar", "/usr/bin/tar", "tar -C src -cf t.tar .", true, false, true},
    {"pax", "t.pax", "/usr/bin/tar", "tar --format=pax -C src -cf t.pax .", true, false, true},
    {"tar_gz", "t.tar.gz", "/usr/bin/gzip", "tar -C src -czf t.tar.gz .", true, true, true},
    {"tar_bz2", "t.tar.bz2", "/usr/bin/bzip2", "tar -C src -cjf t.tar.bz2 .", true, true, true},
    {"tar_xz", "t.tar.xz", "/usr/bin/xz", "tar -C src -cJf t.tar.xz .", true, true, true},
    {"tar_zst", "t.tar.zst", "/usr/bin/zstd", "tar -C src --zstd -cf t.tar.zst .", true, true, true},
    {"tar_lz4", "t.tar.lz4", "/usr/bin/lz4", "tar -C src -cf - . | lz4 -q > t.tar.lz4", true, true, true},
    {"cpio", "t.cpio", "/usr/bin/cpio", "cd src && find . | cpio -o -H newc --quiet > ../t.cpio", true, false, true},
    {"7z", "t.7z", "/usr/bin/7zz", "cd src && 7zz a -snl -bd ../t.7z . > /dev/null", true, true, true},
    {"iso", "t.iso", "/usr/bin/xorriso", "xorriso -as mkisofs -quiet -R -o t.iso src 2>/dev/null", true, false, true},
    {"gz", "a.txt.gz", "/usr/bin/gzip", "gzip -c src/a.txt > a.txt.gz", false, true, false},
    {"xz", "a.txt.xz", "/usr/bin/xz", "xz -c src/a.txt > a.txt.xz", false, true, false},
    {"zst", "a.txt.zst", "/usr/bin/zstd", "zstd -q -c src/a.txt > a.txt.zst", false, true, false},
};

// One entry of a tree as the disk has it.
struct TFacts {
    char Type = 'f';  // f, d, l
    mode_t Mode = 0;
    std::string Data;  // a file's bytes or a link's text
    std::time_t Time = 0;
    bool operator==(const TFacts&) const = default;
};

void PrintTo(const TFacts& f, std::ostream* os) {
    *os << f.Type << " " << std::oct << f.Mode << std::dec << " t=" << f.Time << " "
        << (f.Type == 'l' ? f.Data : std::to_string(f.Data.size()) + " bytes");
}

std::map<std::string, TFacts> Snapshot(const fs::path& root, bool directoryTimes) {
    std::map<std::string, TFacts> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st {};
        EXPECT_EQ(::lstat(it->path().c_str(), &st), 0) << it->path();
        TFacts f;
        if (S_ISLNK(st.st_mode)) {
            f.Type = 'l';
            f.Data = fs::read_symlink(it->path()).string();
        } else {
            f.Type = S_ISDIR(st.st_mode) ? 'd' : 'f';
            f.Mode = st.st_mode & 07777;
            if (f.Type == 'f') f.Data = ReadFile(it->path());
            if (f.Type == 'f' || directoryTimes) f.Time = st.st_mtime;
        }
        tree[fs::relative(it->path(), root).string()] = f;
    }
    return tree;
}

void SetTime(const fs::path& path) {
    const struct timespec times[2] = {{kTreeTime, 0}, {kTreeTime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class ForeignArchives : public CliTest, public ::testing::WithParamInterface<TKindCase> {
protected:
    void SetUp() override {
        const TKindCase& k = GetParam();
        if (::access(k.Tool, X_OK) != 0) GTEST_SKIP() << k.Tool << " is not installed";
        WriteFile(Path("src/a.txt"), SampleBytes(3000, 1));
        WriteFile(Path("src/run.sh"), "#!/bin/sh\necho hi\n");
        WriteFile(Path("src/docs/big.bin"), SampleBytes(400000, 2));
        WriteFile(Path("src/docs/ünï.txt"), "names beyond ASCII\n");
        WriteFile(Path("src/docs/private/key"), "secret\n");
        fs::permissions(Path("src/run.sh"), fs::perms(0755));
        fs::permissions(Path("src/docs/private/key"), fs::perms(0600));
        fs::permissions(Path("src/docs/private"), fs::perms(0750));
        fs::create_symlink("../a.txt", Path("src/docs/link"));
        // A hard link comes back as a copy (tar names the file before it; cpio puts the data at the last name).
        fs::create_hard_link(Path("src/a.txt"), Path("src/docs/hard"));
        for (const char* p : {"a.txt", "run.sh", "docs/big.bin", "docs/ünï.txt", "docs/private/key", "docs/link",
                              "docs/private", "docs", ""})
            SetTime(Path(std::string("src/") + p));
        const TCliResult made = Shell(k.Command, Dir());
        ASSERT_EQ(made.Code, 0) << Explain(made);
    }

    // What the kind gives back of the source.
    std::map<std::string, TFacts> Expected() {
        const TKindCase& k = GetParam();
        if (k.Tree) return Snapshot(Path("src"), k.DirectoryTimes);
        std::map<std::string, TFacts> one = Snapshot(Path("src"), false);
        return {{"a.txt", one["a.txt"]}};
    }
    // A single compressed file's item has the compressed file's time, which the tool did not take over.
    std::map<std::string, TFacts> Extracted(const std::string& dir) {
        std::map<std::string, TFacts> tree = Snapshot(Path(dir), GetParam().DirectoryTimes);
        if (!GetParam().Tree)
            for (auto& [name, facts] : tree) facts.Time = kTreeTime;
        return tree;
    }
};

TEST_P(ForeignArchives, ListsAndExtractsTheSourceTree) {
    const TKindCase& k = GetParam();
    // By content, not by name.
    fs::rename(Path(k.File), Path("renamed.bin"));
    const TCliResult list = Cli({"list", "renamed.bin"});
    ASSERT_EQ(list.Code, 0) << Explain(list);
    EXPECT_NE(list.Out.find(k.Tree ? "docs/ünï.txt" : "renamed.bin"), std::string::npos) << list.Out;
    // The entries carry no method or CRC of ours: none is made up.
    EXPECT_EQ(list.Out.find("00000000"), std::string::npos) << list.Out;
    EXPECT_EQ(list.Out.find("Stored"), std::string::npos) << list.Out;
    fs::rename(Path("renamed.bin"), Path(k.File));

    const TCliResult extract = Cli({"extract", k.File, "-o", "out"});
    ASSERT_EQ(extract.Code, 0) << Explain(extract);
    EXPECT_EQ(Extracted("out"), Expected());
    const TCliResult test = Cli({"test", k.File});
    EXPECT_EQ(test.Code, 0) << Explain(test);
}

TEST_P(ForeignArchives, ConvertsToNativeAndZipAndBack) {
    const TKindCase& k = GetParam();
    for (const std::string target : {"c.kvx", "c.zip"}) {
        SCOPED_TRACE(target);
        const TCliResult convert = Cli({"convert", k.File, target, "-p", "pw"});
        ASSERT_EQ(convert.Code, 0) << Explain(convert);
        const TCliResult extract = Cli({"extract", target, "-p", "pw", "-o", "back-" + target});
        ASSERT_EQ(extract.Code, 0) << Explain(extract);
        std::map<std::string, TFacts> back = Extracted("back-" + target), expected = Expected();
        // A native item keeps the DOS date-time, in two-second steps.
        if (target == "c.kvx")
            for (auto* tree : {&back, &expected})
                for (auto& [name, facts] : *tree) facts.Time &= ~std::time_t(1);
        EXPECT_EQ(back, expected);
    }
}

TEST_P(ForeignArchives, TestFindsAFlippedByte) {
    const TKindCase& k = GetParam();
    if (!k.Compressed) GTEST_SKIP() << "no check sum covers the data of this kind";
    std::string bytes = ReadFile(Path(k.File));
    bytes[bytes.size() / 2] ^= 0x5A;
    WriteFile(Path(k.File), bytes);
    const TCliResult test = Cli({"test", k.File});
    EXPECT_NE(test.Code, 0) << Explain(test);
}

TEST_P(ForeignArchives, RefusesEveryChange) {
    const TKindCase& k = GetParam();
    const std::string before = ReadFile(Path(k.File));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"add", k.File, "-C", "src", "run.sh"}, {"delete", k.File, "a.txt"},
          {"comment", k.File, "--set", "x"}}) {
        const TCliResult r = Cli(args);
        EXPECT_EQ(r.Code, 3) << Explain(r);
        EXPECT_NE(r.Err.find("read only"), std::string::npos) << r.Err;
    }
    EXPECT_EQ(ReadFile(Path(k.File)), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForeignArchives, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.Name); });

class ForeignArchiveEdges : public CliTest {};

// A .deb is an ar archive: its members come out as they are, and the data member reads in turn.
TEST_F(ForeignArchiveEdges, DebianPackageMembers) {
    if (::access("/usr/bin/dpkg-deb", X_OK) != 0) GTEST_SKIP() << "dpkg-deb is not installed";
    WriteFile(Path("pkg/DEBIAN/control"),
              "Package: probe\nVersion: 1.0\nArchitecture: all\nMaintainer: a <a@example.org>\nDescription: d\n");
    WriteFile(Path("pkg/usr/share/probe/readme"), "inside the package\n");
    ASSERT_EQ(Shell("dpkg-deb -Zxz --build pkg p.deb > /dev/null", Dir()).Code, 0);
    const TCliResult list = Cli({"list", "p.deb"});
    ASSERT_EQ(list.Code, 0) << Explain(list);
    for (const char* member : {"debian-binary", "control.tar.xz", "data.tar.xz"})
        EXPECT_NE(list.Out.find(member), std::string::npos) << list.Out;
    ASSERT_EQ(Cli({"extract", "p.deb", "-o", "deb"}).Code, 0);
    EXPECT_EQ(ReadFile(Path("deb/debian-binary")), "2.0\n");
    const TCliResult data = Cli({"extract", "deb/data.tar.xz", "-o", "data"});
    ASSERT_EQ(data.Code, 0) << Explain(data);
    EXPECT_EQ(ReadFile(Path("data/usr/share/probe/readme")), "inside the package\n");
}

// An encrypted 7z is named with its reason; nothing is extracted.
TEST_F(ForeignArchiveEdges, Encrypted7zSaysWhy) {
    if (::access(k7zz, X_OK) != 0) GTEST_SKIP() << "7zz is not installed";
    WriteFile(Path("src/a.txt"), "secret\n");
    for (const std::string switches : {"-mhe=on", "-mhe=off"}) {
        SCOPED_TRACE(switches);
        fs::remove(Path("e.7z"));
        ASSERT_EQ(Shell("7zz a -bd -pSECRET " + switches + " e.7z src/a.txt > /dev/null", Dir()).Code, 0);
        const TCliResult r = Cli({"extract", "e.7z", "-o", "out"});
        EXPECT_EQ(r.Code, 3) << Explain(r);
        EXPECT_NE(r.Err.find("encrypted"), std::string::npos) << r.Err;
        EXPECT_FALSE(fs::exists(Path("out/src/a.txt")));
    }
}

// A plain text file compressed is one item, never an archive of many empty entries; its info names the kind.
TEST_F(ForeignArchiveEdges, CompressedTextIsOneItem) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + " of a plain text\n";
    WriteFile(Path("notes.txt"), text);
    ASSERT_EQ(Shell("xz -k notes.txt", Dir()).Code, 0);
    const TCliResult info = Cli({"info", "notes.txt.xz", "--json"});
    ASSERT_EQ(info.Code, 0) << Explain(info);
    EXPECT_NE(info.Out.find("\"flavour\": \"xz\""), std::string::npos) << info.Out;
    EXPECT_NE(info.Out.find("\"items\": 1,"), std::string::npos) << info.Out;
    fs::remove(Path("notes.txt"));
    ASSERT_EQ(Cli({"extract", "notes.txt.xz"}).Code, 0);
    EXPECT_EQ(ReadFile(Path("notes.txt")), text);
}

// An archive without items converts to an archive without items.
TEST_F(ForeignArchiveEdges, EmptyArchiveConvertsToAnEmptyOne) {
    ASSERT_EQ(Shell("tar -cf empty.tar -T /dev/null", Dir()).Code, 0);
    const TCliResult convert = Cli({"convert", "empty.tar", "empty.kvx", "-p", "pw"});
    ASSERT_EQ(convert.Code, 0) << Explain(convert);
    const TCliResult list = Cli({"list", "empty.kvx", "-p", "pw"});
    EXPECT_EQ(list.Code, 0) << Explain(list);
    EXPECT_NE(list.Out.find("0 items"), std::string::npos) << list.Out;
}

// Device and FIFO entries are named and not made; the rest is extracted and the run says it was not all.
TEST_F(ForeignArchiveEdges, FifoEntryIsNamedAndSkipped) {
    WriteFile(Path("src/a.txt"), "kept\n");
    ASSERT_EQ(::mkfifo(Path("src/pipe").c_str(), 0644), 0);
    ASSERT_EQ(Shell("tar -C src -cf t.tar a.txt pipe", Dir()).Code, 0);
    const TCliResult r = Cli({"extract", "t.tar", "-o", "out"});
    EXPECT_EQ(r.Code, 1) << Explain(r);
    EXPECT_NE(r.Err.find("\"pipe\" is a FIFO"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(Path("out/a.txt")), "kept\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path("out/pipe"))));
}

}  // namespace
}  // namespace sorvel::clitest
