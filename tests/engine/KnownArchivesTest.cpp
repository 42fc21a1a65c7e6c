// Archives made once by sorvel-cli (tests/data/kvx/make_fixtures.sh) and kept byte for byte: every later
// build must read them back exactly. A change that passes every round trip but alters the stored format
// (a cipher, a codec, the name key, a record) fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <vector>
#include <string>

#include "engine/EngineFixture.h"
#include "engine/PasswordCheck.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

namespace fs = std::filesystem;

// Fixture folder below the test data root named by the SORVEL_TEST_DATA_DIR macro; it holds both
// the archives and the content folder they were made from.
const fs::path kDir = fs::path(SORVEL_TEST_DATA_DIR) / "kvx";
// Every fixture is opened with this password; "known-bad" below is the wrong one used for each
// refusal check.
constexpr const char* kPassword = "known-good";

// One fixture: its file name under kDir and the exact comment OpenArchive must report, which names
// the compression algorithm and cipher it was made with, so a reader that misdetects either fails
// the equality check.
struct TKnownArchive {
    const char* File;
    const char* Tag;  // the archive comment
};

// Each row becomes one instance of both parameterised tests; its test name is File without the
// extension (see the name generator at the end).
const TKnownArchive kKnownArchives[] = {
    {"zip-l1.kvx", "SORVEL;1.1;ZIP;Rijndael 256"},
    {"zip-l9.kvx", "SORVEL;1.1;ZIP;Rijndael 256"},
    {"bzip-l1.kvx", "SORVEL;1.1;BZIP;Twofish 256"},
    {"bzip-l9.kvx", "SORVEL;1.1;BZIP;Twofish 256"},
    {"ppm-l1.kvx", "SORVEL;1.1;PPM;Blowfish"},
    {"ppm-l9.kvx", "SORVEL;1.1;PPM;Blowfish"},
    {"stored-l0.kvx", "SORVEL;1.1;ZIP;Rijndael 128"},
    {"cipher-rijndael-128.kvx", "SORVEL;1.1;ZIP;Rijndael 128"},
    {"cipher-rijndael-256.kvx", "SORVEL;1.1;BZIP;Rijndael 256"},
    {"cipher-des.kvx", "SORVEL;1.1;PPM;DES Single"},
    {"cipher-3des.kvx", "SORVEL;1.1;ZIP;DES Triple"},
    {"cipher-blowfish.kvx", "SORVEL;1.1;BZIP;Blowfish"},
    {"cipher-twofish-128.kvx", "SORVEL;1.1;PPM;Twofish 128"},
    {"cipher-twofish-256.kvx", "SORVEL;1.1;ZIP;Twofish 256"},
    {"cipher-square.kvx", "SORVEL;1.1;BZIP;Square"},
};

// The files the archives were made of (tests/data/kvx/content), by stored name.
std::map<std::string, std::string> Contents() {
    // Keys are paths relative to the content root in generic form, with forward slashes, so they
    // compare directly with stored item names.
    std::map<std::string, std::string> files;
    const fs::path root = kDir / "content";
    // The iterator visits entries in no set order, but the map sorts its keys. Only regular files
    // are counted, which is why the size check below expects four.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[e.path().lexically_relative(root).generic_string()] = ReadAll(e.path());
    return files;
}

// Google Test finds this by argument-dependent lookup and prints the file name in failure messages
// instead of a byte dump of the struct.
void PrintTo(const TKnownArchive& known, std::ostream* out) { *out << known.File; }

class KnownArchive : public ::testing::TestWithParam<TKnownArchive> {};

}  // namespace

TEST_P(KnownArchive, ReadsBackExactly) {
    const TKnownArchive& known = GetParam();
    const std::map<std::string, std::string> contents = Contents();
    // Guards the content folder: if a file were added or lost there, every comparison below would
    // be meaningless.
    ASSERT_EQ(contents.size(), 4u);
    TTestDir dir;
    const std::string archive = dir / known.File;
    // Work on a copy so the kept fixture is never opened for writing; the last check compares this
    // copy before and after.
    fs::copy_file(kDir / known.File, archive);
    const std::string bytes = ReadAll(archive);
    ASSERT_FALSE(bytes.empty()) << known.File;
    ASSERT_LT(bytes.size(), 16000u) << "fixtures stay small";

    TDidoZovuvora engine;
    engine.SetFileName(archive);
    engine.SetPassword(kPassword);
    engine.OpenArchive();
    EXPECT_EQ(engine.ArchiveComment(), known.Tag);
    // Testing both answers shows the check entry is encrypted under the fixture password, not
    // merely present.
    EXPECT_EQ(CheckArchivePassword(engine, kPassword), TPasswordCheck::Accepted);
    EXPECT_EQ(CheckArchivePassword(engine, "known-bad"), TPasswordCheck::Refused);

    std::vector<std::string> names;
    const TDZVDirArray& items = engine.DirManager()->Directory();
    for (int32_t i = 0; i < items.Count(); ++i) {
        const TDirItem& item = items.ItemPtr(i);
        names.push_back(item.FileName);
        const auto expected = contents.find(item.FileName);
        // The check entry and directory entries have no content file; they are only recorded in
        // names.
        if (expected == contents.end()) continue;
        EXPECT_TRUE(item.IsEncrypted()) << known.File << " " << item.FileName;
        TMemoryStream out;
        ASSERT_NO_THROW(engine.ExtractItemToStream(i, out)) << known.File << " " << item.FileName;
        // Compared as whole strings, so binary and empty contents match exactly, zero bytes
        // included.
        EXPECT_TRUE(std::string(out.Data().begin(), out.Data().end()) == expected->second)
            << known.File << " " << item.FileName;
    }
    // The expected list is in stored order with the check entry first. The literal is split after
    // the last \x escape because an escape takes every following hex digit, and 'e' is one.
    const std::vector<std::string> expectedNames = {PasswordCheckEntryName, "notes.txt", "data/", "data/empty.txt",
                                                    "data/noise.bin", "docs/", "docs/Gr\xC3\xBC\xC3\x9F" "e.txt"};
    EXPECT_EQ(names, expectedNames) << known.File;
    engine.CloseArchive();
    // Opening, checking and extracting must leave the file byte for byte as it was.
    EXPECT_TRUE(ReadAll(archive) == bytes) << "reading changed " << known.File;
}

// With the wrong password, extracting notes.txt must either throw or produce no bytes; both leave
// read false.
TEST_P(KnownArchive, AWrongPasswordReadsNothing) {
    const TKnownArchive& known = GetParam();
    TTestDir dir;
    const std::string archive = dir / known.File;
    fs::copy_file(kDir / known.File, archive);
    TDidoZovuvora engine;
    engine.SetFileName(archive);
    engine.SetPassword("known-bad");
    engine.OpenArchive();
    const TDZVDirArray& items = engine.DirManager()->Directory();
    for (int32_t i = 0; i < items.Count(); ++i) {
        // Only notes.txt is tried; reaching the end of the loop means the fixture lacks it.
        if (items.ItemPtr(i).FileName != "notes.txt") continue;
        TMemoryStream out;
        bool read = false;
        try {
            engine.ExtractItemToStream(i, out);
            // Reached only when extraction returned normally.
            read = out.Size() > 0;
        } catch (const std::exception&) {
        }
        EXPECT_FALSE(read) << known.File;
        return;
    }
    ADD_FAILURE() << known.File << " holds no notes.txt";
}

// Test names may only hold letters, digits and underscores: the 4-character ".kvx" is cut off and
// every other character becomes '_', so "cipher-rijndael-128.kvx" gives "cipher_rijndael_128".
INSTANTIATE_TEST_SUITE_P(Fixtures, KnownArchive, ::testing::ValuesIn(kKnownArchives),
                         [](const ::testing::TestParamInfo<TKnownArchive>& info) {
                             std::string name = info.param.File;
                             name = name.substr(0, name.size() - 4);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
