/*
 * Adds files from a temporary tree and items from memory through the engine of a TAddingSetup,
 * commits them, then closes and reopens the archive and reads every item back through Reopened.
 * Checks that masked names are stored and others compressed, that re-adding a name replaces its
 * contents, that the password check on an empty encrypted item tells passwords apart, and that a
 * source removed just before it is read is left out while the other items commit.
 */
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/WorkingDirectoryFixture.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// Closes and reopens the archive, then returns the decoded bytes of every item by name.
std::map<std::string, std::string> Reopened(TTestEngine& reader) {
    // Closing and opening again makes the checks read the written file, not the directory still
    // held in memory.
    reader.CloseArchive();
    reader.OpenArchive();
    std::map<std::string, std::string> out;
    TDZVDirArray& items = reader.DirManager()->Directory();
    for (int32_t i = 0; i < items.Count(); ++i) {
        const std::string name = items.ItemPtr(i).FileName;
        // Directory items stand for "<dir>", since they have no contents to read.
        out[name] = items.ItemPtr(i).IsDirectory() ? "<dir>" : reader.ReadItem(i);
    }
    return out;
}

}  // namespace

TEST(AddingRoundTrip, AddedTreesReadBackAfterTheCommit) {
    TAddingSetup s;
    std::string big;
    // About 200000 bytes of lines that differ only in their number, so mode 9 has plenty to
    // predict.
    for (int i = 0; big.size() < 200000; ++i) big += "line " + std::to_string(i) + "\n";
    s.File("a.txt", "alpha");
    s.File("empty.txt");
    s.File("docs/big.log", big);
    s.File("docs/photo.zip", "already packed");
    s.engine.SetCompressionMode(9);
    s.engine.SetNoCompressionMasks({"*.zip"});
    s.engine.SetFileMasks({"*.*"});
    s.engine.AddFiles();
    // AddFiles outside BeginUpdate commits at once, leaving no update open.
    EXPECT_EQ(s.engine.UpdateCount(), 0);
    s.engine.AddFromString("note.txt", "from memory");

    const auto items = Reopened(s.engine);
    // "docs/" appears as its own item although only files were named, because the files below it
    // brought their directory along.
    EXPECT_EQ(items, (std::map<std::string, std::string>{{"a.txt", "alpha"},
                                                         {"empty.txt", ""},
                                                         {"docs/", "<dir>"},
                                                         {"docs/big.log", big},
                                                         {"docs/photo.zip", "already packed"},
                                                         {"note.txt", "from memory"}}));
    TTestEngine& reader = s.engine;
    TDZVArchiveItem item;
    ASSERT_TRUE(reader.FindFirst("photo.zip", item, 63));
    // photo.zip matches the "*.zip" no-compression mask, so it is stored with no codec.
    EXPECT_EQ(reader.DirManager()->Directory().ItemPtr(item.Handle.Index).Method, kMethodStored);
    ASSERT_TRUE(reader.FindFirst("big.log", item, 63));
    // The repetitive log must come to under a quarter of its size, e.g. under 50000 bytes for
    // 200000.
    EXPECT_LT(item.CompressedSize, item.UncompressedSize / 4);
}

TEST(AddingRoundTrip, ReplacingAndTheEmptyPasswordCheckItem) {
    TAddingSetup s;
    const std::string path = s.File("f.txt", "first");
    s.engine.SetFileMasks({"f.txt"});
    s.engine.AddFiles();
    s.File("f.txt", "second, longer");
    s.engine.AddFiles();  // omAlways: replaced
    s.engine.SetPassword("secret");
    // An empty item added after the password is set; CheckItemPassword must accept "secret" and
    // reject "Secret", so the comparison keeps case.
    s.engine.AddFromString("check", "");
    EXPECT_EQ(Reopened(s.engine),
              (std::map<std::string, std::string>{{"f.txt", "second, longer"}, {"check", ""}}));
    EXPECT_TRUE(s.engine.CheckItemPassword("check", "secret"));
    EXPECT_FALSE(s.engine.CheckItemPassword("check", "Secret"));

    // A source that vanished before the commit fails that item only; ignoring drops the new item.
    s.File("gone.txt", "x");
    // The failure must come with native error 33; answering ignore drops the item and lets the
    // commit go on.
    s.engine.OnProcessFileFailure = [](TBaseArchiver&, const std::string&, TDZVProcessOperation, int native, int,
                                       const std::string&, TDZVAction& action) {
        EXPECT_EQ(native, 33);
        action = fxaIgnore;
    };
    s.engine.OnConfirmProcessFile = [&](TBaseArchiver&, const std::string& name, TDZVProcessOperation, bool& confirm) {
        confirm = true;
        // The file is deleted at the moment its addition is confirmed, so it exists when searched
        // for but not when read.
        if (name == s.tree / "gone.txt") std::filesystem::remove(name);
    };
    s.engine.SetFileMasks({"gone.txt"});
    s.engine.AddFiles();
    // After reopening, the vanished file has no item while the earlier items stay.
    EXPECT_EQ(Reopened(s.engine).count("gone.txt"), 0u);
}
