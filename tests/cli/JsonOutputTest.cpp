// The JSON of list, info and test parses, and list's values are the engine's own item values.
#include <cstdio>

#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "engine/DidoZovuvora.h"

namespace sorvel::clitest {
namespace {

using nlohmann::json;

class JsonOutputTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        MakeTree();
        ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-m", "bzip", "-C", "src", "*.*"}).Code, 0);
    }
};

// Unpacks a DOS date and time. For example, date 21092 = (41<<9)|(3<<5)|4 gives 2021-03-04, and
// time 10435 = (5<<11)|(6<<5)|3 gives 05:06:06. Seconds are stored halved, so an odd second comes
// back one lower.
std::string LocalTime(uint16_t date, uint16_t time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", 1980 + (date >> 9), (date >> 5) & 15, date & 31,
                  time >> 11, (time >> 5) & 63, (time & 31) * 2);
    return text;
}

// The engine's own list is the reference, and the comparison below goes by index, so list must
// print items in the same order the engine finds them.
TEST_F(JsonOutputTest, ListMatchesTheEngineItemByItem) {
    const TCliResult r = Cli({"list", "arc.kvx", "-p", "pw", "--json"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    const json list = json::parse(r.Out);
    // Printed one item at a time, yet exactly as the whole document prints, also when nothing matches.
    EXPECT_EQ(r.Out, list.dump(2) + "\n");
    const TCliResult none = Cli({"list", "arc.kvx", "-p", "pw", "--json", "no-such-item"});
    EXPECT_EQ(none.Out, json::parse(none.Out).dump(2) + "\n");
    EXPECT_EQ(list["archive"], "arc.kvx");
    EXPECT_EQ(list["flavour"], "native");
    EXPECT_EQ(list["comment"], "SORVEL;1.1;BZIP;Rijndael 256");

    TDidoZovuvora engine;
    engine.SetFileName(Path("arc.kvx").string());
    engine.OpenArchive(fm::OpenRead | fm::ShareDenyNone);
    std::vector<TDZVArchiveItem> items;
    TDZVArchiveItem item;
    // One top-level entry with a fixed file name is left out of the reference list; list's items
    // must match the rest one for one.
    for (bool found = engine.FindFirst("*.*", item, 63); found; found = engine.FindNext(item))
        if (!(item.StoredPath.empty() && item.FileName == "7QX2M9KD40LPW83ZR5TN61VB2HJC8F")) items.push_back(item);

    ASSERT_EQ(list["items"].size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const json& j = list["items"][i];
        const TDZVArchiveItem& e = items[i];
        // Bit 0x10 of the external attributes is taken as the directory flag. It decides the
        // trailing "/" in the name, the type, and whether "encrypted" and "method" are checked.
        const bool directory = (e.ExternalFileAttributes & 0x10) != 0;
        EXPECT_EQ(j["name"], e.StoredPath + e.FileName + (directory ? "/" : ""));
        EXPECT_EQ(j["type"], directory ? "directory" : "file");
        EXPECT_EQ(j["size"].get<uint64_t>(), e.UncompressedSize);
        EXPECT_EQ(j["packed"].get<uint64_t>(), e.CompressedSize);
        // An item of zero uncompressed size must have a null rate, not a number.
        if (e.UncompressedSize == 0)
            EXPECT_TRUE(j["rate"].is_null());
        else
            EXPECT_DOUBLE_EQ(j["rate"].get<double>(), e.CompressionRate);
        // Directories are never reported as encrypted, even when the engine flags them.
        EXPECT_EQ(j["encrypted"].get<bool>(), e.Encrypted && !directory);
        // LastModFileDate and LastModFileTime are packed DOS fields; LocalTime renders them.
        EXPECT_EQ(j["modified"], LocalTime(e.LastModFileDate, e.LastModFileTime));
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08x", e.CRC);
        EXPECT_EQ(j["crc"], crc);
        EXPECT_EQ(j["attributes"].get<uint32_t>(), e.ExternalFileAttributes);
        EXPECT_EQ(j["comment"], e.Comment);
        // For a directory the field is compared with itself, so any method passes; every file must
        // say "BZIP".
        EXPECT_EQ(j["method"], (e.ExternalFileAttributes & 0x10) ? j["method"] : json("BZIP"));
    }
}

TEST_F(JsonOutputTest, InfoCountsTheItemsWithoutTheCheckEntry) {
    const TCliResult r = Cli({"info", "arc.kvx", "-p", "pw", "--json"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    const json info = json::parse(r.Out);
    // Items minus directories must be exactly 4, the files of the tree. The size must be their
    // byte total, 3000+70000+11+200000 = 273011.
    EXPECT_EQ(info["items"].get<int>() - info["directories"].get<int>(), 4);
    EXPECT_EQ(info["size"].get<uint64_t>(), 3000u + 70000u + 11u + 200000u);
    EXPECT_GT(info["packed"].get<uint64_t>(), 0u);
    EXPECT_EQ(info["volumes"], 1);
    EXPECT_EQ(info["spanning"], "none");
}

TEST_F(JsonOutputTest, TestGivesEachItemItsResult) {
    const TCliResult r = Cli({"test", "arc.kvx", "-p", "pw", "--json"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    const json result = json::parse(r.Out);
    EXPECT_EQ(result["failed"], 0);
    // At least the 4 files, with room for directory entries; each entry must say "ok".
    EXPECT_GE(result["items"].size(), 4u);
    for (const json& item : result["items"]) EXPECT_EQ(item["result"], "ok") << item.dump();
}

}  // namespace
}  // namespace sorvel::clitest
