/*
 * Checks that a commit, the EndUpdate that closes a BeginUpdate, writes an archive that reads back
 * and keeps the right bytes in place. The tests cover appending, replacing, deleting, cancelling,
 * failing sources, the progress range and Zip64. Each test edits the working directory between
 * BeginUpdate and EndUpdate and then compares the file with an earlier ReadAll copy or decodes
 * items with TReadingEngine::Read. EnterText adds memory-backed items as adding would, Replace
 * turns an existing entry into an update, and TArchive builds a fresh archive of numbered items in
 * a temporary directory.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/EngineFixture.h"
#include "format/LocalHeader.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// Returns a new memory stream holding text; empty text skips WriteBuffer and leaves the stream
// empty.
std::shared_ptr<TMemoryStream> Bytes(const std::string& text) {
    auto s = std::make_shared<TMemoryStream>();
    if (!text.empty()) s->WriteBuffer(text.data(), text.size());
    return s;
}

// A new item whose bytes come from memory, entered as adding would.
void EnterText(TBaseArchiver& engine, const std::string& name, const std::string& text, uint8_t mode = 1) {
    TDirItem item;
    item.FileName = name;
    item.Method = engine.MethodCode();
    item.ItemCompressionMode = mode;
    // The password is copied from the engine when the item is entered, so SetPassword must come
    // before EnterText for the item to be encrypted, as the first test does.
    item.Work().Password = engine.Password();
    // Same CRC placeholder that EnterDirectoryItem uses.
    item.Crc32 = 0xFFFFFFFF;
    item.ExternalAttributes = kAttrArchive;
    item.IsNew = true;
    item.Operation = poAdd;
    item.Work().SourceFileName = name;
    item.Work().SourceStream = Bytes(text);
    item.Work().OwnsSourceStream = true;
    engine.DirManager()->Directory().Add(item);
}

// Replaces working item index with new bytes (or with a missing source file when text is empty).
void Replace(TBaseArchiver& engine, int index, const std::string& text, const std::string& sourceFile = "") {
    // Edits the working entry through a reference, so it only has an effect between BeginUpdate
    // and EndUpdate. A non-empty sourceFile leaves SourceStream null, and the engine then has to
    // open that path, which lets a test name a file that does not exist.
    TDirItem& item = engine.DirManager()->Directory().ItemPtr(index);
    item.IsNew = true;
    item.Operation = poUpdate;
    item.ItemCompressionMode = 1;
    item.Work().SourceFileName = sourceFile;
    item.Work().SourceStream = sourceFile.empty() ? Bytes(text) : nullptr;
    item.Work().OwnsSourceStream = sourceFile.empty();
}

std::string Text(int i, size_t n = 3000) {
    std::string s;
    while (s.size() < n) s += "item " + std::to_string(i) + " line " + std::to_string(s.size()) + "\n";
    return s;
}

// Members are built in declaration order, dir then name then engine, so name(dir / "c.kvx") uses a
// directory that already exists, and the engine is destroyed before the directory is removed.
struct TArchive {
    // With items == 0 the archive is only opened. Otherwise one update enters f0.txt to
    // f<items-1>.txt holding Text(i).
    explicit TArchive(int items = 0) : name(dir / "c.kvx") {
        engine.SetFileName(name);
        engine.OpenArchive();
        if (items == 0) return;
        engine.BeginUpdate();
        for (int i = 0; i < items; ++i) EnterText(engine, "f" + std::to_string(i) + ".txt", Text(i));
        engine.EndUpdate();
    }
    TDZVDirArray& Dir() { return engine.DirManager()->Directory(); }
    std::string ItemBytes(int i) {  // the stored local record of item i, header to end of data
        std::string all = ReadAll(name);
        const TDirItem& it = Dir().ItemPtr(i);
        size_t at = size_t(it.LocalHeaderOffset64());
        // Takes the 30 fixed header bytes, then the name, then CompressedSize64 bytes. For f1.txt
        // with 500 compressed bytes that is 30 + 6 + 500 = 536.
        return all.substr(at, 30 + it.FileNameLength + size_t(it.CompressedSize64()));
    }
    TTestDir dir;
    std::string name;
    TReadingEngine engine;
};

}  // namespace

// Mixes plain, encrypted, empty and directory items in one commit and reopens the file with a
// separate engine, so the values come from disk and not from the working directory.
TEST(Commit, WrittenItemsReadBackAfterReopening) {
    TArchive a(3);
    a.engine.SetPassword("pw");
    a.engine.SetCryptoAlgorithm(caTwofish_128);
    a.engine.BeginUpdate();
    EnterText(a.engine, "secret.txt", Text(9));
    EnterText(a.engine, "empty.txt", "");
    EnterDirectoryItem(a.engine, "dir/");
    a.engine.EndUpdate();
    a.engine.CloseArchive();

    TReadingEngine r;
    r.SetFileName(a.name);
    r.OpenArchive();
    auto& d = r.DirManager()->Directory();
    ASSERT_EQ(d.Count(), 6);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.Read(i), Text(i));
    // The password is set only after the three plain items have been read, showing that they
    // decode without one.
    r.SetPassword("pw");
    EXPECT_EQ(r.Read(3), Text(9));
    EXPECT_TRUE(d.ItemPtr(3).IsEncrypted());
    EXPECT_EQ(r.Read(4), "");
    // The data-less directory entry keeps the placeholder CRC and stores no bytes.
    EXPECT_EQ(d.ItemPtr(5).Crc32, 0xFFFFFFFFu);
    EXPECT_EQ(d.ItemPtr(5).CompressedSize, 0u);
    EXPECT_TRUE(r.CheckItemPassword("secret.txt", "pw"));
    EXPECT_FALSE(r.CheckItemPassword("secret.txt", "PW"));
    // An unencrypted item accepts any password.
    EXPECT_TRUE(r.CheckItemPassword("f0.txt", "anything"));
}

// dirStart is taken before the update. After appending, every byte in front of it must be
// unchanged, and the new item's local header must begin exactly where the old directory began.
TEST(Commit, AppendingKeepsEveryOldByteInFrontOfTheOldDirectory) {
    TArchive a(4);
    const int64_t dirStart = a.engine.DirManager()->ExistingDirectoryStart();
    const std::string before = ReadAll(a.name);
    a.engine.BeginUpdate();
    EnterText(a.engine, "new.txt", Text(7));
    a.engine.EndUpdate();
    const std::string after = ReadAll(a.name);
    EXPECT_EQ(after.substr(0, size_t(dirStart)), before.substr(0, size_t(dirStart)));
    EXPECT_EQ(uint64_t(dirStart), a.Dir().ItemPtr(4).LocalHeaderOffset64());
    EXPECT_EQ(a.engine.Read(4), Text(7));
}

// Item 0 grows to 20000 bytes, so items 1 and 2 have to move; their whole stored records must come
// out byte for byte the same at the new offsets.
TEST(Commit, ReplacingTheFirstItemMovesTheOthersUnchanged) {
    TArchive a(3);
    std::string second = a.ItemBytes(1), third = a.ItemBytes(2);
    a.engine.BeginUpdate();
    Replace(a.engine, 0, Text(100, 20000));
    a.engine.EndUpdate();
    EXPECT_EQ(a.ItemBytes(1), second);
    EXPECT_EQ(a.ItemBytes(2), third);
    EXPECT_GT(a.Dir().ItemPtr(1).LocalHeaderOffset64(), 20u);
    EXPECT_EQ(a.engine.Read(0), Text(100, 20000));
    EXPECT_EQ(a.engine.Read(2), Text(2));
}

TEST(Commit, DeletingTheLastItemLeavesThePreviousOnesAndANewDirectory) {
    TArchive a(3);
    // Copied by value because Delete(2) removes the entry that a reference would point to.
    const TDirItem last = a.Dir().ItemPtr(2);
    const std::string before = ReadAll(a.name);
    bool fileProgress = false;
    std::vector<std::pair<TDZVProcessOperation, TDZVProgressPhase>> overall;
    a.engine.OnFileProgress = [&](TBaseArchiver&, const std::string&, double, TDZVProcessOperation, TDZVProgressPhase,
                                  bool&) { fileProgress = true; };
    a.engine.OnOverallProgress = [&](TBaseArchiver&, double, TDZVProcessOperation op, TDZVProgressPhase ph, bool&) {
        overall.emplace_back(op, ph);
    };
    a.engine.BeginUpdate();
    a.Dir().Delete(2);
    a.engine.EndUpdate();
    // A commit that only deletes reports no per-file progress, only a poDelete start and end on
    // the overall event.
    EXPECT_FALSE(fileProgress);
    ASSERT_EQ(overall.size(), 2u);
    EXPECT_EQ(overall[0], std::make_pair(poDelete, ppStart));
    EXPECT_EQ(overall[1], std::make_pair(poDelete, ppEnd));
    const std::string after = ReadAll(a.name);
    // Everything in front of the deleted item's local header must be unchanged.
    const size_t cut = size_t(last.LocalHeaderOffset64());
    EXPECT_EQ(after.substr(0, cut), before.substr(0, cut));
    EXPECT_EQ(a.engine.Read(1), Text(1));
    a.engine.CloseArchive();
    TReadingEngine r;
    r.SetFileName(a.name);
    r.OpenArchive();
    EXPECT_EQ(r.DirManager()->Directory().Count(), 2);
}

// starts counts file start events: the replacement of item 0 is the first, n0 the second and n1
// the third. The cancel is set on the first process event of n1, after two items have already been
// written.
TEST(Commit, CancelInTheThirdOfFiveNewItemsRestoresEveryByte) {
    TArchive a(2);
    const std::string before = ReadAll(a.name);
    int starts = 0;
    a.engine.OnFileProgress = [&](TBaseArchiver&, const std::string&, double, TDZVProcessOperation,
                                  TDZVProgressPhase phase, bool& cancel) {
        if (phase == ppStart) ++starts;
        if (starts == 3 && phase == ppProcess) cancel = true;
    };
    a.engine.BeginUpdate();
    Replace(a.engine, 0, Text(50));
    for (int i = 0; i < 4; ++i) EnterText(a.engine, "n" + std::to_string(i), Text(60 + i, 200000));
    a.engine.EndUpdate();
    // After the cancel the file is byte for byte the one read before, and the working entry equals
    // the snapshot entry and is no longer marked new.
    EXPECT_EQ(ReadAll(a.name), before);
    ASSERT_EQ(a.Dir().Count(), 2);
    EXPECT_EQ(a.Dir().ItemPtr(0), a.engine.DirManager()->Snapshot().ItemPtr(0));
    EXPECT_FALSE(a.Dir().ItemPtr(0).IsNew);
    // The handler is cleared so that its counter cannot cancel anything while the item is read
    // back.
    a.engine.OnFileProgress = nullptr;
    EXPECT_EQ(a.engine.Read(0), Text(0));
}

TEST(Commit, IgnoredFailuresKeepAReplacedItemAndDropANewOne) {
    TArchive a(2);
    std::vector<int> natives;
    a.engine.OnProcessFileFailure = [&](TBaseArchiver&, const std::string&, TDZVProcessOperation, int native, int,
                                        const std::string&, TDZVAction& action) {
        natives.push_back(native);
        action = fxaIgnore;
    };
    const std::string oldFirst = a.ItemBytes(0);
    a.engine.BeginUpdate();
    Replace(a.engine, 0, "", a.dir / "vanished.txt");
    EnterText(a.engine, "good.txt", Text(5));
    // This entry has no SourceStream, so the engine has to open a path that does not exist.
    TDirItem missing;
    missing.FileName = "missing.txt";
    missing.Method = a.engine.MethodCode();
    missing.IsNew = true;
    missing.Operation = poAdd;
    missing.Work().SourceFileName = a.dir / "missing.txt";
    a.Dir().Add(missing);
    a.engine.EndUpdate();
    // Both sources fail with native code 33, and the handler answers fxaIgnore each time.
    EXPECT_EQ(natives, (std::vector<int>{33, 33}));
    // Three entries remain: the replaced f0.txt keeps its old record, f1.txt stays, good.txt is
    // added and missing.txt is dropped.
    ASSERT_EQ(a.Dir().Count(), 3);
    EXPECT_EQ(a.Dir().ItemPtr(0).FileName, "f0.txt");
    EXPECT_EQ(a.ItemBytes(0), oldFirst);
    EXPECT_EQ(a.engine.Read(0), Text(0));
    EXPECT_EQ(a.engine.Read(2), Text(5));
}

// With no OnProcessFileFailure handler the missing source stops the commit, and the file is
// restored exactly.
TEST(Commit, AbortOnAFailureRollsBackWithoutAHandler) {
    TArchive a(2);
    const std::string before = ReadAll(a.name);
    a.engine.BeginUpdate();
    Replace(a.engine, 1, "", a.dir / "vanished.txt");
    a.engine.EndUpdate();
    EXPECT_EQ(ReadAll(a.name), before);
    EXPECT_EQ(a.engine.Read(1), Text(1));
}

TEST(Commit, OverallProgressStaysWithinZeroAndHundred) {
    TArchive a(3);
    double low = 1000, high = -1000;
    a.engine.OnOverallProgress = [&](TBaseArchiver&, double p, TDZVProcessOperation, TDZVProgressPhase, bool&) {
        low = std::min(low, p);
        high = std::max(high, p);
    };
    a.engine.BeginUpdate();
    // Inputs of 1.5 MB each give many progress calls to check.
    Replace(a.engine, 1, Text(11, 1500000));
    EnterText(a.engine, "big", Text(12, 1500000));
    a.engine.EndUpdate();
    EXPECT_GE(low, 0);
    EXPECT_LE(high, 100);
    // The top of the range is reached exactly, not just approached.
    EXPECT_EQ(high, 100);
}

// zmAlways gives Zip64 values even to a four-byte item. The central fields hold 0xFFFFFFFF markers
// and the real values move to the extra field.
TEST(Commit, Zip64AlwaysPutsZip64ValuesOnASmallItem) {
    TArchive a;
    a.engine.SetZip64Mode(zmAlways);
    a.engine.BeginUpdate();
    EnterText(a.engine, "small.txt", "tiny");
    a.engine.EndUpdate();
    const TDirItem& it = a.Dir().ItemPtr(0);
    EXPECT_TRUE(it.HasZip64);
    EXPECT_EQ(it.CompressedSize, 0xFFFFFFFFu);
    EXPECT_EQ(it.UncompressedSize, 0xFFFFFFFFu);
    EXPECT_EQ(it.LocalHeaderOffset, 0xFFFFFFFFu);
    const std::string all = ReadAll(a.name);
    // The only item starts at offset 0, so the first 30 bytes of the file are its fixed local
    // header.
    TLEReader r(reinterpret_cast<const uint8_t*>(all.data()), 30);
    TLocalHeader local = TLocalHeader::Read(r);
    // 20 bytes matches a Zip64 extra block with its 4-byte header and the two 8-byte sizes.
    EXPECT_EQ(local.ExtraFieldLength, 20);
    EXPECT_EQ(local.UncompressedSize, 0xFFFFFFFFu);
    EXPECT_EQ(local.VersionNeeded, kNativeItemVersionZip64);
    a.engine.CloseArchive();
    TReadingEngine r2;
    r2.SetFileName(a.name);
    r2.OpenArchive();
    EXPECT_EQ(r2.Read(0), "tiny");
}
