// ZIP archives of the system's other archivers (zip, 7zz, bsdtar, Python's zipfile): read to exactly what
// the maker put in, and left readable by every one of them after this tool changed them. A missing tool
// skips its cases.
#include <nlohmann/json.hpp>

#include <cstring>
#include <map>
#include <set>

#include "CliRunner.h"
#include "SystemTools.h"

namespace sorvel::clitest {
namespace {


// SetUp and CreateZipTest write this name into src/, and kFiles lists it, so listing, extraction
// and bsdtar's listing all cover a UTF-8 name.
const std::string kCafe = "caf\xC3\xA9.txt";  // "café.txt": a name beyond ASCII
// The regular files each test expects in src/ and, under the same relative name, in each archive.
// Directories are left out because ListedFiles drops them.
const std::vector<std::string> kFiles = {"a.txt", "b.log", "docs/c.txt", "docs/sub/d.bin", kCafe};

// Reads two bytes at `at` as a little-endian number, low byte first, so bytes 0x34 0x12 give
// 0x1234. The casts to uint8_t keep bytes above 0x7F from sign-extending out of char.
uint16_t Le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8)); }
// Built from two Le16 reads, with the low half at `at` and the high half at `at + 2`.
uint32_t Le32(const std::string& b, size_t at) { return uint32_t(Le16(b, at)) | (uint32_t(Le16(b, at + 2)) << 16); }
// Built the same way from two Le32 reads, with the high word at `at + 4`.
uint64_t Le64(const std::string& b, size_t at) { return uint64_t(Le32(b, at)) | (uint64_t(Le32(b, at + 4)) << 32); }

// The central records of a ZIP file by stored name, each with its local header offset (and the Zip64
// offset where it has one) set to zero: what must survive an update byte for byte.
std::map<std::string, std::string> CentralRecords(const fs::path& file) {
    const std::string b = ReadFile(file);
    std::map<std::string, std::string> records;
    // The last end-of-central-directory signature in the file is taken as the record. With none,
    // the result is an empty map, which AfterDeleteAndCommentEveryToolReadsIt asserts against.
    const size_t end = b.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos) return records;
    // Offset 12 of that record holds the 32-bit size of the central directory.
    uint64_t size = Le32(b, end + 12);
    size_t dirEnd = end;
    // A Zip64 locator sits 20 bytes before the record. The 56-byte Zip64 record is taken to lie
    // just before the locator, and its 64-bit directory size is at offset 40. For example, a
    // record at 10000 puts the locator at 9980, and the directory ends at 9924.
    if (end >= 20 && b.compare(end - 20, 4, std::string("PK\x06\x07", 4)) == 0) {
        dirEnd = end - 20 - 56;
        size = Le64(b, dirEnd + 40);
    }
    // The directory starts `size` bytes before dirEnd. The walk stops at the first entry whose
    // 46-byte fixed part no longer fits or whose signature does not match.
    for (size_t p = dirEnd - size_t(size); p + 46 <= dirEnd && b.compare(p, 4, std::string("PK\x01\x02", 4)) == 0;) {
        // Within each central header, the name length is at offset 28, the extra-field length at
        // 30 and the comment length at 32.
        const size_t nameLength = Le16(b, p + 28), extraLength = Le16(b, p + 30), commentLength = Le16(b, p + 32);
        std::string record = b.substr(p, 46 + nameLength + extraLength + commentLength);
        // Offset 42 holds the local header offset. 0xFFFFFFFF there means the real offset lives in
        // the Zip64 extra field.
        const bool zip64Offset = Le32(record, 42) == 0xFFFFFFFFu;
        // The offset is zeroed so that a record which only moved, for example after an earlier
        // item was deleted, still compares equal.
        if (!zip64Offset) std::memset(record.data() + 42, 0, 4);
        // The extra fields (a 2-byte id, a 2-byte size, then data) are walked only when the offset
        // was moved into Zip64.
        for (size_t x = 46 + nameLength; zip64Offset && x + 4 <= 46 + nameLength + extraLength;) {
            const size_t dataSize = Le16(record, x + 2);
            // In field 1, the uncompressed size comes first if offset 24 is maxed, then the
            // compressed size if offset 20 is, then the offset. With both sizes maxed, `at` is x +
            // 20; with neither, it is x + 4.
            if (Le16(record, x) == 1) {
                size_t at = x + 4 + (Le32(record, 24) == 0xFFFFFFFFu ? 8 : 0) + (Le32(record, 20) == 0xFFFFFFFFu ? 8 : 0);
                // The offset is zeroed only if all 8 of its bytes fall inside this field's data.
                if (at + 8 <= x + 4 + dataSize) std::memset(record.data() + at, 0, 8);
            }
            x += 4 + dataSize;
        }
        // The key is the stored name bytes, so "a.txt" and "./a.txt" are separate keys. Two
        // records with the same name leave only the later one.
        records[record.substr(46, nameLength)] = record;
        p += 46 + nameLength + extraLength + commentLength;
    }
    return records;
}

// One way of making t.zip from src/, used as the parameter of ZipToolsInteropTest.
struct TMaker {
    // Becomes the suffix of each test instance's name, and is what operator<< prints.
    const char* Name;
    const char* Tool;       // skipped when missing
    std::string Command;    // run by /bin/sh in the test directory, the tree in src/, makes t.zip
    std::string Password;   // empty: not encrypted
    bool UnzipReads = true;  // unzip knows the method (it has no LZMA)
};

// Lets googletest print a parameter by its name rather than by its raw bytes.
std::ostream& operator<<(std::ostream& os, const TMaker& m) { return os << m.Name; }

// Each entry makes t.zip from src/ with another archiver or option. These cover Zip64 records,
// bzip2, an archive written to a pipe, 1000 bytes of prefix with offsets fixed by zip -A, LZMA,
// AES-128/256 and stored items. Makers given "." may store names with a leading "./", while the
// `*` glob gives bare names.
const TMaker kMakers[] = {
    {"zip", kZip, "cd src && zip -q -r ../t.zip .", ""},
    {"zip_zip64", kZip, "cd src && zip -q -r -fz ../t.zip .", ""},
    {"zip_bzip2", kZip, "cd src && zip -q -r -Z bzip2 ../t.zip .", ""},
    {"zip_data_descriptors", kZip, "cd src && zip -q -r - . > ../t.zip", ""},
    {"zip_stub", kZip,
     "cd src && zip -q -r ../p.zip . && cd .. && { head -c 1000 /dev/zero | tr '\\0' S; cat p.zip; } > t.zip && "
     "zip -q -A t.zip",
     ""},
    {"7zz_deflate", k7zz, "cd src && 7zz a -tzip -bso0 -bsp0 ../t.zip .", ""},
    {"7zz_bzip2", k7zz, "cd src && 7zz a -tzip -bso0 -bsp0 -mm=BZip2 ../t.zip .", ""},
    {"7zz_lzma", k7zz, "cd src && 7zz a -tzip -bso0 -bsp0 -mm=LZMA ../t.zip .", "", false},
    {"7zz_aes128", k7zz, "cd src && 7zz a -tzip -bso0 -bsp0 -psecret -mem=AES128 ../t.zip .", "secret"},
    {"7zz_aes256", k7zz, "cd src && 7zz a -tzip -bso0 -bsp0 -psecret -mem=AES256 ../t.zip .", "secret"},
    {"bsdtar", kBsdtar, "cd src && bsdtar -cf ../t.zip --format zip *", ""},
    {"bsdtar_stored", kBsdtar, "cd src && bsdtar -cf ../t.zip --format zip --options zip:compression=store *", ""},
    {"python", kPython, "cd src && python3 -m zipfile -c ../t.zip *", ""},
};

// SetUp builds t.zip once per test. The tests then run this tool on it and check the result with
// the helpers below.
class ZipToolsInteropTest : public CliTest, public ::testing::WithParamInterface<TMaker> {
protected:
    void SetUp() override {
        CliTest::SetUp();
        const TMaker& maker = GetParam();
        // A skip raised in SetUp stops the test body from running, so a missing archiver costs
        // nothing but a skipped case.
        if (!fs::exists(maker.Tool)) GTEST_SKIP() << maker.Tool << " is not installed";
        MakeTree();
        // This uses the same size and seed as CreateZipTest, so both suites archive the same bytes
        // under the non-ASCII name.
        WriteFile(Path("src/" + kCafe), SampleBytes(5000, 9));
        const TCliResult r = Shell(maker.Command, Dir());
        // ASSERT in SetUp ends the test when the maker fails, before any case reads a missing
        // t.zip.
        ASSERT_EQ(r.Code, 0) << Explain(r);
    }

    // The "-p" pair is added only for makers with a password, so plain archives are handled
    // without one.
    std::vector<std::string> WithPassword(std::vector<std::string> args) const {
        if (!GetParam().Password.empty()) {
            args.push_back("-p");
            args.push_back(GetParam().Password);
        }
        return args;
    }

    // Returns the names of non-directory items from the JSON listing, for comparison against
    // kFiles. If the output is not JSON, nlohmann's parse throws, and googletest reports the throw
    // as a failure.
    std::set<std::string> ListedFiles() {
        const TCliResult r = Cli(WithPassword({"list", "t.zip", "--json"}));
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(r.Code, 0) << Explain(r);
        std::set<std::string> names;
        const nlohmann::json list = nlohmann::json::parse(r.Out);
        for (const auto& item : list["items"])
            if (item["type"] != "directory") names.insert(item["name"].get<std::string>());
        return names;
    }

    // unzip, 7zz and Python each test every entry of t.zip (those that read its encryption).
    void OtherToolsAgree() {
        const TMaker& maker = GetParam();
        // In kMakers, only the AES makers carry a password. unzip and Python are not run on those
        // archives.
        const bool aes = !maker.Password.empty();
        if (fs::exists(kUnzip) && !aes && maker.UnzipReads) {
            const TCliResult r = RunProgram(kUnzip, {"-t", "t.zip"}, Dir());
            EXPECT_EQ(r.Code, 0) << "unzip -t\n" << Explain(r);
        }
        if (fs::exists(k7zz)) {
            std::vector<std::string> args = {"t", "-bso1", "t.zip"};
            // 7zz takes the password joined to "-p", as in "-psecret".
            if (aes) args.push_back("-p" + maker.Password);
            const TCliResult r = RunProgram(k7zz, args, Dir());
            EXPECT_EQ(r.Code, 0) << "7zz t\n" << Explain(r);
        }
        if (fs::exists(kPython) && !aes) {
            const TCliResult r = RunProgram(kPython, {"-m", "zipfile", "-t", "t.zip"}, Dir());
            EXPECT_EQ(r.Code, 0) << Explain(r);
            // Python's output is also searched for "corrupt", on top of its exit code.
            EXPECT_EQ(r.Out.find("corrupt"), std::string::npos) << r.Out;
        }
    }

    // Every record of before whose name is still in t.zip is there byte for byte, apart from its offset.
    void UntouchedRecordsKept(const std::map<std::string, std::string>& before, const std::set<std::string>& changed) {
        const std::map<std::string, std::string> after = CentralRecords(Path("t.zip"));
        size_t compared = 0;
        for (const auto& [name, record] : before) {
            // Names the caller has deleted or rewritten are not compared.
            if (changed.count(name)) continue;
            auto it = after.find(name);
            // ASSERT stops at the first record that has gone missing, rather than reporting every
            // later one.
            ASSERT_NE(it, after.end()) << name;
            EXPECT_EQ(it->second, record) << name;
            ++compared;
        }
        // At least one record must have been compared, so an empty before map or an all-changed
        // set cannot pass without checking anything.
        EXPECT_GT(compared, 0u);
    }
};

TEST_P(ZipToolsInteropTest, ListsTestsAndExtractsWhatTheMakerPutIn) {
    const std::set<std::string> listed = ListedFiles();
    for (const std::string& file : kFiles) {
        std::string all;
        // The whole listing is gathered only to show in the failure message.
        for (const std::string& name : listed) all += name + "\n";
        // A file counts as listed under its bare name or with a leading "./", since makers differ
        // in how they store it.
        EXPECT_TRUE(listed.count(file) || listed.count("./" + file)) << file << " not in\n" << all;
    }
    TCliResult r = Cli(WithPassword({"test", "t.zip"}));
    EXPECT_EQ(r.Code, 0) << Explain(r);
    r = Cli(WithPassword({"extract", "t.zip", "-o", "out"}));
    ASSERT_EQ(r.Code, 0) << Explain(r);
    for (const std::string& file : kFiles) {
        ASSERT_TRUE(fs::is_regular_file(Path("out/" + file))) << file;
        // Each extracted file must equal its source byte for byte.
        EXPECT_TRUE(ReadFile(Path("out/" + file)) == ReadFile(Path("src/" + file))) << file;
    }
}

TEST_P(ZipToolsInteropTest, AfterDeleteAndCommentEveryToolReadsIt) {
    const std::map<std::string, std::string> before = CentralRecords(Path("t.zip"));
    ASSERT_FALSE(before.empty());
    // Both spellings are given because makers store the name one way or the other.
    TCliResult r = Cli(WithPassword({"delete", "t.zip", "a.txt", "./a.txt"}));
    // Exit code 1 is accepted as well as 0. The next line checks that a.txt is gone in either
    // case.
    ASSERT_EQ(r.Code == 0 || r.Code == 1, true) << Explain(r);
    ASSERT_FALSE(ListedFiles().count("a.txt"));
    // Setting the archive comment rewrites the end of the file a second time before the other
    // tools check it.
    r = Cli(WithPassword({"comment", "t.zip", "--set", "changed by us"}));
    ASSERT_EQ(r.Code, 0) << Explain(r);
    OtherToolsAgree();
    // Every record except a.txt's must still be in the archive, unchanged apart from its offset.
    UntouchedRecordsKept(before, {"a.txt", "./a.txt"});
    r = Cli(WithPassword({"extract", "t.zip", "-o", "out"}));
    ASSERT_EQ(r.Code, 0) << Explain(r);
    // One untouched file is extracted to show that the kept data still decode.
    EXPECT_TRUE(ReadFile(Path("out/docs/sub/d.bin")) == ReadFile(Path("src/docs/sub/d.bin")));
}

TEST_P(ZipToolsInteropTest, AfterAddEveryToolReadsIt) {
    const std::map<std::string, std::string> before = CentralRecords(Path("t.zip"));
    WriteFile(Path("more/new.txt"), SampleBytes(40000, 7));
    // This adds an empty file inside a directory with a non-ASCII name.
    WriteFile(Path("more/n\xC3\xA9w/empty.txt"), "");
    // With "-C more", the names are stored relative to more/, as "new.txt" and the "néw"
    // directory.
    TCliResult r = Cli(WithPassword({"add", "t.zip", "-C", "more", "new.txt", "n\xC3\xA9w"}));
    ASSERT_EQ(r.Code, 0) << Explain(r);
    OtherToolsAgree();
    // The changed set is empty, so every record of the original archive must survive the add.
    UntouchedRecordsKept(before, {});
    const std::map<std::string, std::string> after = CentralRecords(Path("t.zip"));
    ASSERT_TRUE(after.count("new.txt"));
    // A standard item: deflated (or AES around it), made on Unix, with its mode.
    const std::string& added = after.at("new.txt");
    // Byte 5 of a central header is the host part of "version made by", where 3 means Unix.
    EXPECT_EQ(uint8_t(added[5]), 3) << "host";
    // The method at offset 10 is 8 for deflate. An AES item carries 99 there, with the real method
    // inside its extra field.
    EXPECT_EQ(Le16(added, 10), GetParam().Password.empty() ? 8 : 99);
    // The high 16 bits of the external attributes at offset 38 hold the Unix mode. The mask
    // 0170000 keeps the file type, so mode 0100644 gives 0100000, a regular file.
    EXPECT_EQ(Le32(added, 38) >> 16 & 0170000, 0100000u);
    r = Cli(WithPassword({"extract", "t.zip", "-o", "out"}));
    ASSERT_EQ(r.Code, 0) << Explain(r);
    EXPECT_TRUE(ReadFile(Path("out/new.txt")) == ReadFile(Path("more/new.txt")));
    EXPECT_TRUE(fs::is_regular_file(Path("out/n\xC3\xA9w/empty.txt")));
}

// Instances are named after TMaker::Name, for example
// "Makers/ZipToolsInteropTest.AfterAddEveryToolReadsIt/zip_bzip2".
INSTANTIATE_TEST_SUITE_P(Makers, ZipToolsInteropTest, ::testing::ValuesIn(kMakers),
                         [](const auto& info) { return std::string(info.param.Name); });

class ZipMethodsTest : public CliTest {};

// Methods this tool does not read are named, their items skipped and the others extracted.
TEST_F(ZipMethodsTest, AnUnreadableMethodIsNamedAndOnlyItsItemSkipped) {
    // All cases here build their archives with 7zz.
    if (!fs::exists(k7zz)) GTEST_SKIP() << "7zz is not installed";
    MakeTree();
    struct TCase {
        const char* Method;
        const char* Message;
    };
    // Each case pairs a 7zz method with the message this tool must print for it.
    for (const TCase& c : {TCase{"Deflate64", "unsupported compression method 9 (Deflate64)"},
                           TCase{"PPMd", "unsupported compression method 98 (PPMd)"}}) {
        // Both outputs are cleared between cases, because "7zz a" adds to an existing t.zip.
        fs::remove(Path("t.zip"));
        fs::remove_all(Path("out"));
        // Only b.log is stored with the unreadable method. a.txt and docs are added with Deflate
        // to the same archive.
        TCliResult r = Shell(std::string("cd src && 7zz a -tzip -bso0 -bsp0 -mm=") + c.Method +
                                 " ../t.zip b.log && 7zz a -tzip -bso0 -bsp0 -mm=Deflate ../t.zip a.txt docs",
                             Dir());
        ASSERT_EQ(r.Code, 0) << Explain(r);
        r = Cli({"extract", "t.zip", "-o", "out"});
        // Exit code 1 marks a partial failure: b.log is skipped while the rest are extracted.
        EXPECT_EQ(r.Code, 1) << Explain(r);
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        // The item must fail on its method, not on a size error.
        EXPECT_EQ(r.Err.find("Invalid size"), std::string::npos) << r.Err;
        EXPECT_FALSE(fs::exists(Path("out/b.log")));
        EXPECT_TRUE(ReadFile(Path("out/a.txt")) == ReadFile(Path("src/a.txt")));
        EXPECT_TRUE(ReadFile(Path("out/docs/sub/d.bin")) == ReadFile(Path("src/docs/sub/d.bin")));
        // "test" reports on standard output, where "extract" used standard error.
        r = Cli({"test", "t.zip"});
        EXPECT_EQ(r.Code, 1) << Explain(r);
        EXPECT_NE(r.Out.find(c.Message), std::string::npos) << r.Out;
    }
}

// An AES item whose data were changed is refused before any of it is written.
TEST_F(ZipMethodsTest, AnAesItemWithAWrongCodeWritesNothing) {
    if (!fs::exists(k7zz)) GTEST_SKIP() << "7zz is not installed";
    WriteFile(Path("src/big.txt"), SampleBytes(300000, 4));
    // With -mx0 the data are stored, so the archive is mostly big.txt's encrypted bytes, and its
    // middle byte falls inside them.
    TCliResult r = Shell("cd src && 7zz a -tzip -bso0 -bsp0 -mx0 -psecret -mem=AES256 ../t.zip big.txt", Dir());
    ASSERT_EQ(r.Code, 0) << Explain(r);
    std::string bytes = ReadFile(Path("t.zip"));
    const size_t middle = bytes.size() / 2;
    // Flipping one bit leaves the password check intact, so only the item's data check can catch
    // the change.
    bytes[middle] = char(bytes[middle] ^ 0x01);
    WriteFile(Path("t.zip"), bytes);
    // With the right password, the changed data give exit code 1, and the file must not exist at
    // all, not even partly written.
    r = Cli({"extract", "t.zip", "-p", "secret", "-o", "out"});
    EXPECT_EQ(r.Code, 1) << Explain(r);
    EXPECT_FALSE(fs::exists(Path("out/big.txt")));
    // A wrong password is refused with exit code 3 and this message.
    r = Cli({"extract", "t.zip", "-p", "wrong", "-o", "out"});
    EXPECT_EQ(r.Code, 3) << Explain(r);
    EXPECT_NE(r.Err.find("Invalid Password!"), std::string::npos) << r.Err;
}

// A wrong password for a ZIP archive's encrypted items leaves nothing behind, not even their directories;
// the right one brings the empty directories too.
TEST_F(ZipMethodsTest, AWrongPasswordCreatesNoDirectories) {
    if (!fs::exists(kZip)) GTEST_SKIP() << "zip is not installed";
    MakeTree();
    // Empty directories are included so the test can check that they appear only with the right
    // password.
    fs::create_directories(Path("src/empty/inner"));
    // zip -P uses the traditional ZIP cipher, not AES.
    TCliResult r = Shell("cd src && zip -q -r -P secret ../t.zip .", Dir());
    ASSERT_EQ(r.Code, 0) << Explain(r);
    r = Cli({"extract", "t.zip", "-p", "wrong", "-o", "out"});
    // Refused before anything is made (3), unless the one-byte check of the traditional cipher let the
    // wrong password pass on some item (about one in 256), which then fails on its own (1).
    EXPECT_TRUE(r.Code == 3 || r.Code == 1) << Explain(r);
    // The absence of out is checked only when the whole extraction was refused.
    if (r.Code == 3) {
        EXPECT_FALSE(fs::exists(Path("out"))) << Explain(r);
    }
    // Without a password nobody is asked: each item is skipped, and no folder is made for them.
    r = Cli({"extract", "t.zip", "-o", "out"});
    EXPECT_EQ(r.Code, 1) << Explain(r);
    // Each encrypted item is skipped, so out holds nothing, not even the directories that held
    // those items.
    EXPECT_TRUE(fs::is_empty(Path("out"))) << Explain(r);
    r = Cli({"extract", "t.zip", "-p", "secret", "-o", "out"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    // With the right password, the empty nested directory is recreated as well.
    EXPECT_TRUE(fs::is_directory(Path("out/empty/inner")));
    EXPECT_TRUE(ReadFile(Path("out/docs/sub/d.bin")) == ReadFile(Path("src/docs/sub/d.bin")));
}

// zip -y stores a link as a link; it never becomes a regular file holding the link's target.
TEST_F(ZipMethodsTest, ALinkFromZipNeverBecomesARegularFile) {
    if (!fs::exists(kZip)) GTEST_SKIP() << "zip is not installed";
    MakeTree();
    fs::create_symlink("a.txt", Path("src/link"));
    // With -y, zip stores the link itself rather than the a.txt it points to.
    TCliResult r = Shell("cd src && zip -q -r -y ../t.zip a.txt link", Dir());
    ASSERT_EQ(r.Code, 0) << Explain(r);
    r = Cli({"extract", "t.zip", "-o", "out"});
    EXPECT_TRUE(ReadFile(Path("out/a.txt")) == ReadFile(Path("src/a.txt")));
    // symlink_status does not follow the link, so a regular file written in its place is seen as
    // such.
    const fs::file_status link = fs::symlink_status(Path("out/link"));
    EXPECT_FALSE(fs::is_regular_file(link));
    // Two outcomes pass: the link is refused with exit code 1 and an error naming it, or it is
    // recreated pointing at a.txt.
    if (!fs::is_symlink(link)) {
        EXPECT_EQ(r.Code, 1) << Explain(r);
        EXPECT_NE(r.Err.find("link"), std::string::npos) << r.Err;
    } else {
        EXPECT_EQ(fs::read_symlink(Path("out/link")), "a.txt");
    }
}

// What create --format zip writes is read by every other tool: with a password as WinZip AES-256.
class CreateZipTest : public CliTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CreateZipTest, OtherToolsReadWhatCreateWrites) {
    const std::string password = GetParam();
    MakeTree();
    WriteFile(Path("src/" + kCafe), SampleBytes(5000, 9));
    std::vector<std::string> args = {"create", "x.zip", "-C", "src", "a.txt", "b.log", "docs", kCafe};
    // With a password, create is expected to write WinZip AES-256.
    if (!password.empty()) args.insert(args.end(), {"-p", password});
    TCliResult r = Cli(args);
    ASSERT_EQ(r.Code, 0) << Explain(r);
    // No tag and no check entry: nothing but the files.
    r = Cli({"list", "x.zip", "--json", "--all", "-p", password.empty() ? "unused" : password});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    const nlohmann::json list = nlohmann::json::parse(r.Out);
    EXPECT_EQ(list["flavour"], "zip");
    EXPECT_EQ(list["comment"], "");
    // Each item must be encrypted exactly when a password was given, except items with DOS
    // attribute 0x10 (directory), which carry no data.
    for (const auto& item : list["items"]) EXPECT_EQ(item["encrypted"].get<bool>(), !password.empty() && !(item["attributes"].get<uint32_t>() & 0x10)) << item["name"];

    if (fs::exists(k7zz)) {
        // For the plain archive, 7zz is given a password it never needs.
        r = RunProgram(k7zz, {"t", "x.zip", "-p" + (password.empty() ? std::string("none") : password)}, Dir());
        EXPECT_EQ(r.Code, 0) << Explain(r);
        // "-oby7zz" is 7zz's output option with the directory name joined to it.
        r = RunProgram(k7zz, {"x", "-bso0", "-oby7zz", "x.zip", "-p" + (password.empty() ? std::string("none") : password)}, Dir());
        ASSERT_EQ(r.Code, 0) << Explain(r);
        for (const std::string& file : kFiles)
            EXPECT_TRUE(ReadFile(Path("by7zz/" + file)) == ReadFile(Path("src/" + file))) << file;
    }
    if (fs::exists(kBsdtar)) {
        r = RunProgram(kBsdtar, {"-tf", "x.zip"}, Dir());
        EXPECT_EQ(r.Code, 0) << Explain(r);
        // bsdtar's listing must show the UTF-8 name as written.
        EXPECT_NE(r.Out.find(kCafe), std::string::npos) << r.Out;
    }
    // Python and unzip check only the plain archive.
    if (password.empty()) {
        if (fs::exists(kPython)) {
            r = RunProgram(kPython, {"-m", "zipfile", "-t", "x.zip"}, Dir());
            EXPECT_EQ(r.Code, 0) << Explain(r);
            EXPECT_EQ(r.Out.find("corrupt"), std::string::npos) << r.Out;
        }
        if (fs::exists(kUnzip)) {
            r = RunProgram(kUnzip, {"-t", "x.zip"}, Dir());
            EXPECT_EQ(r.Code, 0) << Explain(r);
        }
    }
    // Finally, this tool must read back its own archive.
    r = Cli({"extract", "x.zip", "-o", "out", "-p", password.empty() ? "unused" : password});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    for (const std::string& file : kFiles) EXPECT_TRUE(ReadFile(Path("out/" + file)) == ReadFile(Path("src/" + file))) << file;
}

// Instances are named "plain" for the empty password and "aes256" for "secret".
INSTANTIATE_TEST_SUITE_P(Passwords, CreateZipTest, ::testing::Values("", "secret"),
                         [](const auto& info) { return std::string(*info.param ? "aes256" : "plain"); });

TEST_F(CreateZipTest, TheFormatFollowsTheNameUnlessGiven) {
    MakeTree();
    // Given no --format, a ".kvx" name gives an archive that does not start with "PK", even with a
    // password.
    ASSERT_EQ(Cli({"create", "n.kvx", "-C", "src", "a.txt", "-p", "pw"}).Code, 0);
    // "--format zip" wins over the ".bin" name, and "--format kvx" in the next call wins over
    // ".zip".
    ASSERT_EQ(Cli({"create", "z.bin", "--format", "zip", "-C", "src", "a.txt"}).Code, 0);
    ASSERT_EQ(Cli({"create", "k.zip", "--format", "kvx", "-C", "src", "a.txt", "-p", "pw"}).Code, 0);
    EXPECT_NE(ReadFile(Path("n.kvx")).substr(0, 2), "PK");
    EXPECT_EQ(ReadFile(Path("z.bin")).substr(0, 2), "PK");
    EXPECT_NE(ReadFile(Path("k.zip")).substr(0, 2), "PK");
    // An unknown format is refused with exit code 2.
    EXPECT_EQ(Cli({"create", "bad.zip", "--format", "rar", "-C", "src", "a.txt"}).Code, 2);
}

}  // namespace
}  // namespace sorvel::clitest
