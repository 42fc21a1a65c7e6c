// Add, list and extract end to end: a tree of every kind of file goes into an archive with each
// compression algorithm and each cipher, and comes out equal in content, paths, modes and dates.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <random>

#include "engine/EngineFixture.h"
#include "platform/DosDateTime.h"
#include "platform/FileAttributes.h"
#include "platform/Files.h"
#include "platform/Paths.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// One file or directory of a tree.
struct TEntry {
    std::string Content;  // files only
    mode_t Mode = 0;      // permission bits (files only)
    // Kept for directories too, though ExpectSameTree compares it only for files.
    time_t MTime = 0;
    bool Directory = false;
};
using TTree = std::map<std::string, TEntry>;  // relative path -> entry; directories end with "/"

// A fixed seed gives the same incompressible bytes on every run; each char keeps the generator's
// low byte.
std::string RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(random());
    return s;
}

// A large file of several blocks at mode 1 (0x80000 bytes each): half text, half noise.
std::string LargeContent() {
    // The text loop stops just past 0x80000 bytes and the noise adds 0x80000 + 4321 more, so the
    // file spans at least three 0x80000-byte blocks, the last one partial.
    std::string s;
    for (int i = 0; s.size() < 0x80000; ++i) s += "line " + std::to_string(i) + " of a compressible text\n";
    return s + RandomBytes(0x80000 + 4321, 7);
}

// Mode and modification time are set explicitly for each file, so the comparison after extraction
// does not depend on the umask or the clock.
void WriteTree(const std::string& root, bool withLarge) {
    struct TFile {
        std::string Name;
        std::string Content;
        mode_t Mode;
    };
    std::vector<TFile> files = {
        {"notes.txt", "plain text\r\nwith lines\n", 0644},
        {"data/blob.bin", RandomBytes(100000, 1), 0644},
        {"data/empty.dat", "", 0644},
        {"Grüße/naïve €.txt", "UTF-8 name, UTF-8 text: ☃", 0644},
        {".hidden", "not shown by default", 0600},
        {"readonly.txt", "do not touch", 0444},
        {"bin/run.sh", "#!/bin/sh\necho hi\n", 0755},
    };
    if (withLarge) files.push_back({"data/large.bin", LargeContent(), 0640});
    // Odd seconds on purpose: the archive keeps even ones.
    const time_t base = DosToDateTime(DateTimeToDos(std::time(nullptr) - 86400 * 30)) + 1;
    int i = 0;
    for (const TFile& f : files) {
        const std::string path = root + "/" + f.Name;
        ASSERT_TRUE(ForceDirectories(ExtractFilePath(path)));
        std::ofstream(path, std::ios::binary) << f.Content;
        ASSERT_EQ(::chmod(path.c_str(), f.Mode), 0);
        // The first entry is the access time, left alone by UTIME_OMIT; the second sets the
        // modification time.
        struct timespec times[2] = {{0, UTIME_OMIT}, {base + 61 * i++, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // A directory with no files in it; it comes back only if the engine stores directories as
    // items.
    ASSERT_TRUE(ForceDirectories(root + "/empty dir"));
}

// lstat does not follow links, so anything that is neither a directory nor a regular file fails
// the check.
TTree ReadTree(const std::string& root) {
    TTree tree;
    for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
        std::string rel = e.path().lexically_relative(root).string();
        struct stat st {};
        EXPECT_EQ(::lstat(e.path().c_str(), &st), 0);
        TEntry entry;
        entry.MTime = st.st_mtime;
        if (S_ISDIR(st.st_mode)) {
            entry.Directory = true;
            rel += "/";
        } else {
            EXPECT_TRUE(S_ISREG(st.st_mode)) << rel;
            entry.Content = ReadAll(e.path().string());
            // Only the permission bits are kept, so the file type does not enter the comparison.
            entry.Mode = st.st_mode & 07777;
        }
        tree[rel] = entry;
    }
    return tree;
}

void ExpectSameTree(const TTree& source, const TTree& extracted) {
    std::vector<std::string> sourceNames, extractedNames;
    for (auto& [name, e] : source) sourceNames.push_back(name);
    for (auto& [name, e] : extracted) extractedNames.push_back(name);
    // The sorted name lists are compared first, so a missing or extra path fails before any
    // content check.
    ASSERT_EQ(extractedNames, sourceNames);
    for (auto& [name, s] : source) {
        const TEntry& x = extracted.at(name);
        if (s.Directory) continue;  // a directory's own mode and time are not restored
        EXPECT_TRUE(x.Content == s.Content) << name << ": " << x.Content.size() << " bytes, expected " << s.Content.size();
        EXPECT_EQ(x.Mode, s.Mode) << name;
        // The extracted time may be up to one second earlier, never later: a source second of 101
        // coming back as 100 gives a difference of 1.
        EXPECT_GE(s.MTime - x.MTime, 0) << name;
        EXPECT_LT(s.MTime - x.MTime, 2) << name;
    }
}

// One configuration; Crypto matters only when Password is not empty, as Describe shows.
struct TRun {
    TDZVCompressionAlgorithm Algorithm;
    uint8_t Mode;
    std::string Password;
    TDZVCryptoAlgorithm Crypto = caRijndael_128;
    bool WithLarge = false;
};

std::string Describe(const TRun& r) {
    return "algorithm " + std::to_string(r.Algorithm) + " mode " + std::to_string(r.Mode) + " crypto " +
           (r.Password.empty() ? std::string("none") : std::to_string(r.Crypto)) + (r.WithLarge ? " large" : "");
}

// Adds the tree with one engine, closed before a second engine opens the archive with the same
// password. That engine checks the listing and attributes, then extracts into out and compares
// trees.
void RoundTrip(const TRun& run) {
    SCOPED_TRACE(Describe(run));
    TTestDir dir;
    const std::string src = dir / "src";
    const std::string out = dir / "out";
    const std::string archive = dir / "a.kvx";
    WriteTree(src, run.WithLarge);
    const TTree source = ReadTree(src);

    {
        TDidoZovuvora engine;
        engine.SetFileName(archive);
        engine.SetCompressionAlgorithm(run.Algorithm);
        engine.SetCompressionMode(run.Mode);
        engine.SetCryptoAlgorithm(run.Crypto);
        engine.SetPassword(run.Password);
        engine.OpenArchive();
        engine.SetBaseDir(src);
        engine.SetFileMasks({"*.*"});
        engine.AddFiles();
        engine.CloseArchive();
    }

    TDidoZovuvora engine;
    engine.SetFileName(archive);
    engine.SetPassword(run.Password);
    engine.OpenArchive();
    std::map<std::string, TDZVArchiveItem> listed;
    TDZVArchiveItem item;
    for (bool more = engine.FindFirst("*.*", item, 63); more; more = engine.FindNext(item)) {
        const bool isDir = (item.ExternalFileAttributes & faDirectory) != 0;
        // Keys are rebuilt from path, name and a "/" for directories, so they match ReadTree's
        // keys.
        listed[item.StoredPath + item.FileName + (isDir ? "/" : "")] = item;
    }
    ASSERT_EQ(listed.size(), source.size());
    for (auto& [name, entry] : source) {
        ASSERT_TRUE(listed.count(name)) << name;
        // The count was asserted just above, so operator[] never inserts here.
        const TDZVArchiveItem& i = listed[name];
        if (entry.Directory) continue;
        EXPECT_EQ(i.UncompressedSize, entry.Content.size()) << name;
        EXPECT_EQ(i.Encrypted, !run.Password.empty()) << name;
        // Only .hidden should carry the hidden attribute and only the 0444 file the read-only one.
        EXPECT_EQ((i.ExternalFileAttributes & faHidden) != 0, name == ".hidden") << name;
        EXPECT_EQ((i.ExternalFileAttributes & faReadOnly) != 0, name == "readonly.txt") << name;
    }

    int failures = 0;
    // Each failure is reported and ignored, so extraction goes on and every failing file is
    // listed.
    engine.OnProcessFileFailure = [&](TBaseArchiver&, const std::string& name, TDZVProcessOperation, int, int,
                                      const std::string& message, TDZVAction& action) {
        ADD_FAILURE() << name << ": " << message;
        ++failures;
        action = fxaIgnore;
    };
    engine.SetBaseDir(out);
    engine.SetFileMasks({"*.*"});
    engine.ExtractFiles();
    EXPECT_EQ(failures, 0);
    ExpectSameTree(source, ReadTree(out));
}

const std::vector<TDZVCompressionAlgorithm> kAlgorithms = {caZLIB, caBZIP, caPPM};

}  // namespace

TEST(RoundTrip, EveryAlgorithmWithALargeMultiBlockFile) {
    // Mode 1 without a password; the large file covers several blocks with each algorithm.
    for (TDZVCompressionAlgorithm a : kAlgorithms) RoundTrip({a, 1, "", caRijndael_128, true});
}

TEST(RoundTrip, EveryCipherWithTheAlgorithmsInTurn) {
    const std::vector<TDZVCompressionAlgorithm>& algorithms = kAlgorithms;
    const uint8_t modes[] = {1, 5, 9, 0};
    // Every cipher id from caRijndael_128 to caSquare is used once, with the algorithm and mode
    // picked by the id modulo 3 and 4 and a password of its own.
    for (int c = caRijndael_128; c <= caSquare; ++c)
        RoundTrip({algorithms[c % algorithms.size()], modes[c % 4], "pass word " + std::to_string(c),
                   TDZVCryptoAlgorithm(c)});
}

TEST(RoundTrip, StoredWithoutCodecAndWithAPasswordOnTheLargeFile) {
    // Mode 0 without a password stores the large file as is; the second run codes it with ZLIB at
    // mode 1 under Twofish 256.
    RoundTrip({caZLIB, 0, "", caRijndael_128, true});
    RoundTrip({caZLIB, 1, "large secret", caTwofish_256, true});
}
