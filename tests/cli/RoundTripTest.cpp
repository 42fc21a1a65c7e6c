// create, info, list, test, extract, comment and delete in turn, with each compression method and each
// encryption name.
#include <cctype>

#include <nlohmann/json.hpp>

#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

using nlohmann::json;

// One parameter set: the method and encryption values passed on the command line, plus the names
// that the tag and the list output must show for them.
struct TRoundTrip {
    std::string Method;          // option value
    std::string Encryption;      // option value
    std::string CompressionName; // in the tag
    std::string EncryptionName;  // in the tag
};

// Lets googletest print a parameter as "method encryption" in failure messages instead of as raw
// bytes.
void PrintTo(const TRoundTrip& p, std::ostream* os) { *os << p.Method << " " << p.Encryption; }

// The parameterised cases read their row with GetParam(); the TEST_F cases below use the same
// fixture for its CliTest helpers and ignore the parameter.
class RoundTripTest : public CliTest, public ::testing::WithParamInterface<TRoundTrip> {};

// Collects each entry's name from the "items" array of a --json listing, in listing order;
// directory names keep their trailing slash, as the sorted comparison further down shows.
std::vector<std::string> ItemNames(const json& list) {
    std::vector<std::string> names;
    for (const json& item : list["items"])
        names.push_back(item["name"].get<std::string>());
    return names;
}

TEST_P(RoundTripTest, EveryCommandAgreesWithTheOthers) {
    const TRoundTrip& p = GetParam();
    MakeTree();
    // -C src makes names relative to src, and the mask *.* is expected to take in the nested
    // docs/c.txt and docs/sub/d.bin as well.
    TCliResult r = Cli({"create", "arc.kvx", "-p", "pw", "-m", p.Method, "-e", p.Encryption, "-C", "src", "*.*"});
    ASSERT_EQ(r.Code, 0) << Explain(r);

    r = Cli({"info", "arc.kvx", "-p", "pw", "--json"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    const json info = json::parse(r.Out);
    EXPECT_EQ(info["flavour"], "native");
    EXPECT_EQ(info["tag"]["product"], "SORVEL");
    EXPECT_EQ(info["tag"]["version"], "1.1");
    // The tag must carry the display names (ZIP, Rijndael 256), not the option spellings, so the
    // case-variant rows at the end must normalise to the same text.
    EXPECT_EQ(info["tag"]["compression"], p.CompressionName);
    EXPECT_EQ(info["tag"]["encryption"], p.EncryptionName);
    EXPECT_EQ(info["password_check"], true);
    EXPECT_EQ(info["password_check_encrypted"], true);

    r = Cli({"comment", "arc.kvx", "-p", "pw"});
    // With no --set, comment prints the tag as one semicolon-separated line, e.g.
    // "SORVEL;1.1;BZIP;DES Triple\n" for the bzip/3des row.
    EXPECT_EQ(r.Out, "SORVEL;1.1;" + p.CompressionName + ";" + p.EncryptionName + "\n");

    r = Cli({"list", "arc.kvx", "-p", "pw", "--json"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    const json list = json::parse(r.Out);
    std::vector<std::string> names = ItemNames(list);
    for (const char* expected : {"a.txt", "b.log", "docs/c.txt", "docs/sub/d.bin"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    for (const json& item : list["items"])
        if (!(item["attributes"].get<uint32_t>() & 0x10)) {
            EXPECT_TRUE(item["encrypted"].get<bool>()) << item.dump();
            EXPECT_EQ(item["method"], p.CompressionName) << item.dump();
        }

    r = Cli({"test", "arc.kvx", "-p", "pw"});
    EXPECT_EQ(r.Code, 0) << Explain(r);

    r = Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    for (const char* file : {"a.txt", "b.log", "docs/c.txt", "docs/sub/d.bin"})
        EXPECT_EQ(ReadFile(Path(std::string("out/") + file)), ReadFile(Path(std::string("src/") + file))) << file;

    // Deleting by the mask *.log must remove b.log and leave a.txt, which the following listing
    // checks both ways.
    r = Cli({"delete", "arc.kvx", "-p", "pw", "*.log"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    r = Cli({"list", "arc.kvx", "-p", "pw", "--json"});
    names = ItemNames(json::parse(r.Out));
    EXPECT_EQ(std::find(names.begin(), names.end(), "b.log"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "a.txt"), names.end());
}

INSTANTIATE_TEST_SUITE_P(
    Methods, RoundTripTest,
    ::testing::Values(TRoundTrip{"zip", "rijndael-256", "ZIP", "Rijndael 256"},
                      TRoundTrip{"bzip", "rijndael-256", "BZIP", "Rijndael 256"},
                      TRoundTrip{"ppm", "rijndael-256", "PPM", "Rijndael 256"},
                      TRoundTrip{"zip", "rijndael-128", "ZIP", "Rijndael 128"},
                      TRoundTrip{"zip", "des", "ZIP", "DES Single"},
                      TRoundTrip{"bzip", "3des", "BZIP", "DES Triple"},
                      TRoundTrip{"zip", "blowfish", "ZIP", "Blowfish"},
                      TRoundTrip{"ppm", "twofish-128", "PPM", "Twofish 128"},
                      TRoundTrip{"zip", "twofish-256", "ZIP", "Twofish 256"},
                      TRoundTrip{"bzip", "square", "BZIP", "Square"},
                      // The desktop program's names, in any letter case.
                      TRoundTrip{"BZIP", "DES Triple", "BZIP", "DES Triple"},
                      TRoundTrip{"Ppm", "twofish 256", "PPM", "Twofish 256"}),
    [](const ::testing::TestParamInfo<TRoundTrip>& info) {
        // Test names may hold only letters, digits and underscores, so every other character is
        // replaced. The index keeps names unique, e.g. row 10 gives "10_BZIP_DES_Triple".
        std::string name = std::to_string(info.index) + "_" + info.param.Method + "_" + info.param.Encryption;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(RoundTripTest, DefaultsAreZipAndRijndael256) {
    MakeTree();
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "a.txt"}).Code, 0);
    // With no -m or -e, create must write the same tag as the explicit zip/rijndael-256 row.
    EXPECT_EQ(Cli({"comment", "arc.kvx", "-p", "pw"}).Out, "SORVEL;1.1;ZIP;Rijndael 256\n");
}

TEST_F(RoundTripTest, AddUsesTheAlgorithmsOfTheArchiveTag) {
    MakeTree();
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-m", "bzip", "-e", "square", "-C", "src", "a.txt"}).Code, 0);
    // add gets no -m or -e, so the only source for the method is the tag written by create.
    TCliResult r = Cli({"add", "arc.kvx", "-p", "pw", "-C", "src", "b.log"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    r = Cli({"list", "arc.kvx", "-p", "pw", "--json", "b.log"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    const json list = json::parse(r.Out);
    ASSERT_EQ(list["items"].size(), 1u);
    EXPECT_EQ(list["items"][0]["method"], "BZIP");
    // test reads every entry, so a mismatch between the new entry and the tag's cipher would fail
    // here.
    EXPECT_EQ(Cli({"test", "arc.kvx", "-p", "pw"}).Code, 0);
}

TEST_F(RoundTripTest, StorePathAndLevelZeroAndStoreMasks) {
    MakeTree();
    // --store-path none drops directory parts from names, --store sends *.log through
    // uncompressed, and -x leaves out *.bin.
    TCliResult r = Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "--store-path", "none", "--store", "*.log",
                        "-x", "*.bin", "*.*"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    r = Cli({"list", "arc.kvx", "-p", "pw", "--json"});
    const json list = json::parse(r.Out);
    bool sawLog = false;
    for (const json& item : list["items"]) {
        std::string name = item["name"].get<std::string>();
        // Directory entries end in a slash, which is removed first so the check for '/' only sees
        // separators inside the name.
        if (item["type"] == "directory") name.pop_back();
        EXPECT_EQ(name.find('/'), std::string::npos) << item.dump();
        EXPECT_NE(item["name"], "d.bin");
        if (item["name"] == "b.log") {
            sawLog = true;
            EXPECT_EQ(item["method"], "Stored");
        }
    }
    // Guards against the loop passing only because b.log was never listed.
    EXPECT_TRUE(sawLog);
}

TEST_F(RoundTripTest, NoRecurseTakesOnlyTheTopFiles) {
    MakeTree();
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "--no-recurse", "*.*"}).Code, 0);
    const json list = json::parse(Cli({"list", "arc.kvx", "-p", "pw", "--json"}).Out);
    ASSERT_EQ(list["items"].size(), 2u) << list.dump();
}

// A path on the command line names that entry only; a bare mask still searches every subdirectory.
TEST_F(RoundTripTest, ANamedPathTakesThatEntryAndNoNamesake) {
    MakeTree();
    // These decoys share a name with what is asked for, at a deeper level or in another letter
    // case; none of them may be picked up by the named paths.
    WriteFile(Path("src/old/docs/stale.txt"), "x");
    WriteFile(Path("src/DOCS/upper.txt"), "y");
    WriteFile(Path("src/old/a.txt"), "z");
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "docs", "a.txt"}).Code, 0);
    std::vector<std::string> names = ItemNames(json::parse(Cli({"list", "arc.kvx", "-p", "pw", "--json"}).Out));
    std::sort(names.begin(), names.end());
    // The exact sorted list proves that "docs" took only src/docs and its subtree, and that
    // "a.txt" took only the top-level file.
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "docs/", "docs/c.txt", "docs/sub/", "docs/sub/d.bin"}));

    // A bare mask, unlike a named path, searches subdirectories, so old/a.txt must be found.
    ASSERT_EQ(Cli({"create", "masks.kvx", "-p", "pw", "-C", "src", "*.txt"}).Code, 0);
    names = ItemNames(json::parse(Cli({"list", "masks.kvx", "-p", "pw", "--json"}).Out));
    EXPECT_NE(std::find(names.begin(), names.end(), "old/a.txt"), names.end());
}

TEST_F(RoundTripTest, CommentSetReplacesTheComment) {
    MakeTree();
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "a.txt"}).Code, 0);
    TCliResult r = Cli({"comment", "arc.kvx", "-p", "pw", "--set", "holiday photos", "--force"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    // Replacing the comment drops the tag, and stderr must mention it; --force lets the command go
    // ahead.
    EXPECT_NE(r.Err.find("tag"), std::string::npos) << r.Err;
    EXPECT_EQ(Cli({"comment", "arc.kvx", "-p", "pw"}).Out, "holiday photos\n");
    // The archive must still test clean once its tag is gone.
    EXPECT_EQ(Cli({"test", "arc.kvx", "-p", "pw"}).Code, 0);
}

TEST_F(RoundTripTest, ThePasswordCheckEntryIsHiddenAndNeverExtractedOrDeleted) {
    MakeTree();
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "a.txt"}).Code, 0);
    const json plain = json::parse(Cli({"list", "arc.kvx", "-p", "pw", "--json"}).Out);
    EXPECT_EQ(plain["items"].size(), 1u);
    const json all = json::parse(Cli({"list", "arc.kvx", "-p", "pw", "--json", "--all"}).Out);
    ASSERT_EQ(all["items"].size(), 2u);
    // Without --all the entry is hidden; with --all it is listed first, under this fixed name.
    EXPECT_EQ(all["items"][0]["name"], "7QX2M9KD40LPW83ZR5TN61VB2HJC8F");

    ASSERT_EQ(Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out"}).Code, 0);
    EXPECT_FALSE(fs::exists(Path("out/7QX2M9KD40LPW83ZR5TN61VB2HJC8F")));

    // Deleting with "*" takes a.txt but must leave the hidden entry as the only remaining item.
    TCliResult r = Cli({"delete", "arc.kvx", "-p", "pw", "*"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    const json after = json::parse(Cli({"list", "arc.kvx", "-p", "pw", "--json", "--all"}).Out);
    ASSERT_EQ(after["items"].size(), 1u);
    EXPECT_EQ(after["items"][0]["name"], "7QX2M9KD40LPW83ZR5TN61VB2HJC8F");
    // A wrong password is still detected after the deletion and ends with exit code 3.
    EXPECT_EQ(Cli({"list", "arc.kvx", "-p", "wrong"}).Code, 3);
}

TEST_F(RoundTripTest, ListsAndExtractsByMask) {
    MakeTree();
    ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "*.*"}).Code, 0);
    const json list = json::parse(Cli({"list", "arc.kvx", "-p", "pw", "--json", "*.txt"}).Out);
    // Two entries are expected, so *.txt also matches inside subdirectories here.
    EXPECT_EQ(list["items"].size(), 2u) << list.dump();
    TCliResult r = Cli({"extract", "arc.kvx", "-p", "pw", "-o", "out", "docs/*"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    EXPECT_TRUE(fs::exists(Path("out/docs/c.txt")));
    EXPECT_FALSE(fs::exists(Path("out/a.txt")));
    // --flat drops directory parts, so docs/sub/d.bin lands directly in flat/.
    r = Cli({"extract", "arc.kvx", "-p", "pw", "-o", "flat", "--flat", "docs/*"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    EXPECT_EQ(ReadFile(Path("flat/d.bin")), ReadFile(Path("src/docs/sub/d.bin")));
    // A mask that matches nothing gives exit code 1, not success.
    EXPECT_EQ(Cli({"extract", "arc.kvx", "-p", "pw", "-o", "none", "*.nothing"}).Code, 1);
}

}  // namespace
}  // namespace sorvel::clitest
