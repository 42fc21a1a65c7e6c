// The protected mode (-e xchacha20) from the command line: round trips of every compression method, names
// out of view, no key material shared between archives, and every kind of tampering reported by test and
// extract with nothing of the tampered item written.
#include <nlohmann/json.hpp>

#include "ArchiveBytes.h"
#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

using nlohmann::json;

// A cheap key derivation keeps the tests fast; the cost is stored in the archive, so readers follow it.
const std::vector<std::string> kCheapKey{"--kdf-passes", "1", "--kdf-memory", "64"};

constexpr const char* kNameA = "first-secret-name.txt";
constexpr const char* kNameB = "second-secret-name.txt";

class ProtectedArchiveTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        WriteFile(Path(std::string("src/") + kNameA), SampleBytes(5000, 1));
        WriteFile(Path(std::string("src/") + kNameB), SampleBytes(5000, 2));
        WriteFile(Path("src/deep/large.bin"), SampleBytes(2500000, 3));  // several blocks at every mode
        WriteFile(Path("src/deep/empty.txt"), "");
    }
    TCliResult Create(const std::string& archive, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"create", archive, "-p", "pw", "-e", "xchacha20", "-C", "src", "."};
        args.insert(args.end(), kCheapKey.begin(), kCheapKey.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return Cli(args);
    }
    // The stored data of the item whose local header is the Nth (in archive order, the check entry first).
    std::pair<size_t, size_t> ItemData(const std::string& bytes, size_t n) {
        const size_t header = FindSignatures(bytes, kNativeLocalSignature).at(n);
        const size_t start = header + 30 + Le16(bytes, header + 26) + Le16(bytes, header + 28);
        return {start, Le32(bytes, header + 18)};
    }
    // Whatever an extraction of a tampered archive left: the files it wrote, by name.
    std::vector<std::string> Extracted(const std::string& dir) {
        std::vector<std::string> names;
        if (!fs::exists(Path(dir))) return names;
        for (const auto& e : fs::recursive_directory_iterator(Path(dir)))
            if (e.is_regular_file()) names.push_back(fs::relative(e.path(), Path(dir)).string());
        return names;
    }
};

TEST_F(ProtectedArchiveTest, EveryMethodRoundTrips) {
    for (const char* method : {"zip", "bzip", "ppm"})
        for (const char* level : {"0", "1", "9"})
            for (const char* threads : {"1", "2"}) {
                SCOPED_TRACE(std::string(method) + " -l " + level + " -t " + threads);
                const std::string arc = std::string(method) + level + threads + ".kvx";
                ASSERT_EQ(Create(arc, {"-m", method, "-l", level, "-t", threads}).Code, 0);
                const TCliResult t = Cli({"test", arc, "-p", "pw", "-t", threads});
                EXPECT_EQ(t.Code, 0) << Explain(t);
                const std::string out = std::string("out-") + arc;
                const TCliResult x = Cli({"extract", arc, "-p", "pw", "-o", out, "-t", threads});
                ASSERT_EQ(x.Code, 0) << Explain(x);
                for (const char* name : {kNameA, kNameB, "deep/large.bin", "deep/empty.txt"})
                    EXPECT_EQ(ReadFile(Path(out + "/" + name)), ReadFile(Path(std::string("src/") + name))) << name;
            }
}

TEST_F(ProtectedArchiveTest, NamesAndContentsAreOutOfViewAndTheModeIsSaid) {
    ASSERT_EQ(Create("arc.kvx", {"-l", "0"}).Code, 0);
    ASSERT_EQ(Cli({"add", "arc.kvx", "-p", "pw", "-C", "src", kNameA}).Code, 0);  // a replacing item too
    const std::string bytes = ReadFile(Path("arc.kvx"));
    for (const std::string& hidden : {std::string(kNameA), std::string(kNameB), std::string("large.bin"),
                                     std::string("deep/"), SampleBytes(5000, 1).substr(100, 24)})
        EXPECT_EQ(bytes.find(hidden), std::string::npos) << hidden;

    const TCliResult list = Cli({"list", "arc.kvx", "-p", "pw", "--json"});
    ASSERT_EQ(list.Code, 0) << Explain(list);
    const json listed = json::parse(list.Out);
    EXPECT_EQ(listed["protection"], "protected");
    std::vector<std::string> names;
    for (const auto& item : listed["items"]) names.push_back(item["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{kNameA, kNameB, "deep/", "deep/empty.txt", "deep/large.bin"}));
    const TCliResult info = Cli({"info", "arc.kvx", "-p", "pw", "--json"});
    EXPECT_EQ(json::parse(info.Out)["protection"], "protected") << info.Out;
    EXPECT_EQ(json::parse(info.Out)["tag"]["encryption"], "XChaCha20-Poly1305") << info.Out;
    // The other settings say what they are.
    ASSERT_EQ(Cli({"create", "old.kvx", "-p", "pw", "-C", "src", "."}).Code, 0);
    EXPECT_EQ(json::parse(Cli({"info", "old.kvx", "-p", "pw", "--json"}).Out)["protection"], "encrypted");
}

TEST_F(ProtectedArchiveTest, TwoArchivesOfOnePasswordShareNoKeyMaterial) {
    ASSERT_EQ(Create("one.kvx").Code, 0);
    ASSERT_EQ(Create("two.kvx").Code, 0);
    // The key record: field 0x6B53 of 131 bytes (salt, wrapped master key, directory code).
    auto record = [&](const std::string& archive) {
        const std::string bytes = ReadFile(Path(archive));
        const size_t at = bytes.find(std::string("\x53\x6B\x83\x00", 4));
        return at == std::string::npos ? std::string() : bytes.substr(at + 4, 131);
    };
    const std::string a = record("one.kvx"), b = record("two.kvx");
    ASSERT_EQ(a.size(), 131u);
    ASSERT_EQ(b.size(), 131u);
    EXPECT_NE(a.substr(11, 16), b.substr(11, 16));  // salt
    EXPECT_NE(a.substr(51, 48), b.substr(51, 48));  // wrapped master key
    // Equal files in equal places are stored differently.
    const std::string x = ReadFile(Path("one.kvx")), y = ReadFile(Path("two.kvx"));
    const auto [startX, sizeX] = ItemData(x, 1);
    const auto [startY, sizeY] = ItemData(y, 1);
    ASSERT_EQ(sizeX, sizeY);
    EXPECT_NE(x.substr(startX + 50, sizeX - 50), y.substr(startY + 50, sizeY - 50));
}

// Each kind of change: test and extract fail, and nothing of the changed item (for a changed directory:
// nothing at all) reaches the disk.
TEST_F(ProtectedArchiveTest, EveryTamperingIsReportedAndNothingOfItIsWritten) {
    ASSERT_EQ(Create("arc.kvx", {"-l", "0"}).Code, 0);
    const std::string bytes = ReadFile(Path("arc.kvx"));
    const size_t directory = DirectoryStart(bytes);
    const auto [startA, sizeA] = ItemData(bytes, 1);
    const auto [startB, sizeB] = ItemData(bytes, 2);
    ASSERT_EQ(sizeA, sizeB);
    const std::vector<size_t> central = FindSignatures(bytes, kNativeCentralSignature);
    const size_t end = FindSignatures(bytes, kNativeEndSignature).back();

    struct TCase {
        std::string What;
        std::string Bytes;
        std::vector<std::string> Lost;  // empty: the archive is refused as a whole
    };
    std::vector<TCase> cases;
    auto flipped = [&](size_t at) {
        std::string b = bytes;
        b[at] = char(b[at] ^ 0x10);
        return b;
    };
    cases.push_back({"bit flipped in an item's block", flipped(startA + 50 + 4 + 100), {kNameA}});
    cases.push_back({"bit flipped in an item's tag", flipped(startA + sizeA - 1), {kNameA}});
    cases.push_back({"bit flipped in an item's data header", flipped(startA + 20), {kNameA}});
    std::string swapped = bytes;
    swapped.replace(startA, sizeA, bytes.substr(startB, sizeB));
    swapped.replace(startB, sizeB, bytes.substr(startA, sizeA));
    cases.push_back({"two items' data swapped", swapped, {kNameA, kNameB}});
    for (size_t at : {central[1] + 20, central[2] + 46 + 30, central[3] + 12, central[0] + 46 + 30 + 4 + 60,
                      end - 1, end + 25})
        cases.push_back({"bit flipped in the directory at " + std::to_string(at), flipped(at), {}});
    {
        // The entry of the second item cut out of the directory, the end record made to agree.
        std::string removed = bytes.substr(0, central[2]) + bytes.substr(central[3]);
        const size_t entry = central[3] - central[2];
        const size_t endAt = end - entry;
        PutLe16(removed, endAt + 8, uint16_t(Le16(removed, endAt + 8) - 1));
        PutLe16(removed, endAt + 10, uint16_t(Le16(removed, endAt + 10) - 1));
        PutLe32(removed, endAt + 12, uint32_t(Le32(removed, endAt + 12) - entry));
        cases.push_back({"an item removed from the directory", removed, {}});
    }
    for (size_t cut : {startB + 10, directory, directory + 100, bytes.size() - 1})
        cases.push_back({"cut at " + std::to_string(cut), bytes.substr(0, cut), {}});

    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string arc = "t" + std::to_string(n) + ".kvx", out = "out" + std::to_string(n++);
        WriteFile(Path(arc), c.Bytes);
        const TCliResult t = Cli({"test", arc, "-p", "pw"});
        EXPECT_EQ(t.Code, c.Lost.empty() ? 3 : 1) << Explain(t);
        const TCliResult x = Cli({"extract", arc, "-p", "pw", "-o", out});
        EXPECT_EQ(x.Code, c.Lost.empty() ? 3 : 1) << Explain(x);
        const std::vector<std::string> written = Extracted(out);
        if (c.Lost.empty()) {
            EXPECT_TRUE(written.empty()) << written.size() << " files written";
        }
        for (const std::string& lost : c.Lost) {
            EXPECT_EQ(std::count(written.begin(), written.end(), lost), 0) << lost;
            EXPECT_NE(x.Err.find("do not verify"), std::string::npos) << x.Err;
        }
        if (!c.Lost.empty()) {
            EXPECT_EQ(written.size(), 4 - c.Lost.size()) << "the other items are extracted";
        }
    }
}

// A block late in a large item changed: nothing of the item goes out, not even to standard output, where
// its first blocks would otherwise have gone before the change is met.
TEST_F(ProtectedArchiveTest, NothingOfALargeItemGoesOutBeforeItsLastBlockVerified) {
    ASSERT_EQ(Create("arc.kvx", {"-l", "0"}).Code, 0);
    std::string bytes = ReadFile(Path("arc.kvx"));
    size_t largest = 0, start = 0;
    for (size_t n = 0; n < FindSignatures(bytes, kNativeLocalSignature).size(); ++n) {
        const auto [at, size] = ItemData(bytes, n);
        if (size > largest) std::tie(start, largest) = std::make_pair(at, size);
    }
    ASSERT_GT(largest, 2000000u);
    bytes[start + largest - 100] ^= 1;
    WriteFile(Path("late.kvx"), bytes);
    for (const char* threads : {"1", "2"}) {
        const TCliResult o = Cli({"extract", "late.kvx", "-p", "pw", "-O", "-t", threads, "deep/large.bin"});
        EXPECT_EQ(o.Code, 1) << Explain(o);
        EXPECT_TRUE(o.Out.empty()) << o.Out.size() << " bytes written";
        const std::string out = std::string("out") + threads;
        const TCliResult x = Cli({"extract", "late.kvx", "-p", "pw", "-t", threads, "-o", out});
        EXPECT_EQ(x.Code, 1) << Explain(x);
        EXPECT_FALSE(fs::exists(Path(out + "/deep/large.bin")));
        EXPECT_EQ(Extracted(out).size(), 3u);
    }
}

TEST_F(ProtectedArchiveTest, PasswdRewrapsWithoutTouchingTheItems) {
    ASSERT_EQ(Create("arc.kvx").Code, 0);
    const std::string before = ReadFile(Path("arc.kvx"));
    const size_t directory = DirectoryStart(before);
    std::vector<std::string> args{"passwd", "arc.kvx", "-p", "pw"};
    args.insert(args.end(), kCheapKey.begin(), kCheapKey.end());
    const TCliResult r = Cli(args, {{"SORVEL_NEW_PASSWORD", "new pw"}});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    const std::string after = ReadFile(Path("arc.kvx"));
    EXPECT_EQ(after.substr(0, directory), before.substr(0, directory));
    EXPECT_EQ(Cli({"test", "arc.kvx", "-p", "pw"}).Code, 3);
    const TCliResult t = Cli({"test", "arc.kvx", "-p", "new pw"});
    EXPECT_EQ(t.Code, 0) << Explain(t);
    // An archive of another setting has no master key to wrap again: refused, untouched.
    ASSERT_EQ(Cli({"create", "old.kvx", "-p", "pw", "-C", "src", "."}).Code, 0);
    const std::string old = ReadFile(Path("old.kvx"));
    EXPECT_EQ(Cli({"passwd", "old.kvx", "-p", "pw"}, {{"SORVEL_NEW_PASSWORD", "new pw"}}).Code, 3);
    EXPECT_EQ(ReadFile(Path("old.kvx")), old);
}

// A key record of a later kind: never read as something else, never written to.
TEST_F(ProtectedArchiveTest, AKeyRecordOfALaterVersionIsRefusedAndLeftAlone) {
    ASSERT_EQ(Create("arc.kvx").Code, 0);
    std::string bytes = ReadFile(Path("arc.kvx"));
    const size_t at = bytes.find(std::string("\x53\x6B\x83\x00", 4));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 4] = 2;
    WriteFile(Path("later.kvx"), bytes);
    for (const char* command : {"list", "test", "add", "delete"}) {
        const TCliResult r = Cli({command, "later.kvx", "-p", "pw", kNameA});
        EXPECT_EQ(r.Code, 3) << command << ": " << Explain(r);
        EXPECT_NE(r.Err.find("key record"), std::string::npos) << r.Err;
    }
    EXPECT_EQ(ReadFile(Path("later.kvx")), bytes);
}

TEST_F(ProtectedArchiveTest, TheModeNeedsANativeArchiveAndAPassword) {
    EXPECT_EQ(Cli({"create", "x.kvx", "--no-password", "-e", "xchacha20", "-C", "src", "."}).Code, 2);
    EXPECT_EQ(Cli({"create", "x.zip", "-p", "pw", "-e", "xchacha20", "-C", "src", "."}).Code, 2);
    EXPECT_FALSE(fs::exists(Path("x.kvx")));
    EXPECT_FALSE(fs::exists(Path("x.zip")));
}

// A key derivation whose memory cannot be had (a process limit here; a hostile archive's huge cost or a busy
// machine elsewhere) is said as such: never "invalid password", never a crash, nothing written.
TEST_F(ProtectedArchiveTest, KeyMemoryThatCannotBeHadIsNotAWrongPassword) {
    ASSERT_EQ(Cli({"create", "big.kvx", "-p", "pw", "-e", "xchacha20", "-C", "src", ".", "--kdf-passes", "1",
                   "--kdf-memory", "1048576"})
                  .Code,
              0);
    const std::string bytes = ReadFile(Path("big.kvx"));
    const auto limited = [&](const std::vector<std::string>& args) {
        std::vector<std::string> all{"--as=" + std::to_string(512ull << 20), SORVEL_CLI_PATH};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram("/usr/bin/prlimit", all, Dir());
    };
    for (const auto& args : {std::vector<std::string>{"list", "big.kvx", "-p", "pw"},
                             std::vector<std::string>{"extract", "big.kvx", "-p", "pw", "-o", "out"},
                             std::vector<std::string>{"create", "new.kvx", "-p", "pw", "-e", "xchacha20", "-C", "src",
                                                      ".", "--kdf-passes", "1", "--kdf-memory", "1048576"}}) {
        const TCliResult r = limited(args);
        EXPECT_EQ(r.Code, args[0] == "create" ? 1 : 3) << args[0] << ": " << Explain(r);
        EXPECT_NE(r.Err.find("MiB of memory"), std::string::npos) << r.Err;
        EXPECT_EQ(r.Err.find("assword"), std::string::npos) << r.Err;
    }
    EXPECT_FALSE(fs::exists(Path("out")));
    EXPECT_FALSE(fs::exists(Path("new.kvx")));
    EXPECT_EQ(ReadFile(Path("big.kvx")), bytes);
}

}  // namespace
}  // namespace sorvel::clitest
