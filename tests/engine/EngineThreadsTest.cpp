// The engine's Threads property: archives and extraction are the same for every thread count; a cancel
// in the middle of a multi-block item still puts the archive back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/EngineFixture.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// Several blocks of text at mode 1 (512 KiB blocks).
std::string Text(int i, size_t n) {
    // Appends whole lines until the size reaches n, so the result can be up to one line longer
    // than n; the number in each line (the size so far times 7919, modulo 100003) keeps lines from
    // repeating exactly.
    std::string s;
    while (s.size() < n) s += "item " + std::to_string(i) + " line " + std::to_string(s.size() * 7919 % 100003) + "\n";
    return s;
}

void EnterText(TBaseArchiver& engine, const std::string& name, const std::string& text, uint8_t mode) {
    TDirItem item;
    item.FileName = name;
    item.Method = engine.MethodCode();
    item.ItemCompressionMode = mode;
    // The password is copied from the engine when the item is entered, so SetPassword has to come
    // before EnterText for an item to get it.
    item.Work().Password = engine.Password();
    item.Crc32 = 0xFFFFFFFF;
    item.ExternalAttributes = kAttrArchive;
    item.IsNew = true;
    item.Operation = poAdd;
    item.Work().SourceFileName = name;
    auto s = std::make_shared<TMemoryStream>();
    if (!text.empty()) s->WriteBuffer(text.data(), text.size());
    item.Work().SourceStream = s;
    item.Work().OwnsSourceStream = true;
    engine.DirManager()->Directory().Add(item);
}

struct TBuilt {
    std::string Bytes;
    std::vector<std::string> Extracted;
};

// The same items, clear and encrypted, written and read back with the given thread count.
TBuilt Build(const TTestDir& dir, const std::string& name, uint32_t threads) {
    TReadingEngine e;
    e.SetThreads(threads);
    e.SetFileName(dir / name);
    e.OpenArchive();
    e.BeginUpdate();
    EnterText(e, "one-block.txt", Text(1, 1000), 1);
    // 1,300,000 bytes span three 512 KiB blocks of 524,288 bytes, the last one partly filled; the
    // 1000-byte item above fits in one.
    EnterText(e, "zip1.txt", Text(2, 1300000), 1);
    e.EndUpdate();
    e.SetCompressionAlgorithm(caBZIP);  // the algorithm is taken when the commit writes the item
    e.BeginUpdate();
    EnterText(e, "bzip.txt", Text(3, 1100000), 1);
    e.EndUpdate();
    e.SetCompressionAlgorithm(caZLIB);
    e.BeginUpdate();
    e.SetCryptoAlgorithm(caRijndael_256);
    e.SetPassword("threads");
    EnterText(e, "secret.txt", Text(4, 2500000), 6);
    EnterText(e, "stored.txt", Text(5, 2200000), 0);
    e.EndUpdate();

    TBuilt b;
    const auto& d = e.DirManager()->Directory();
    // Reads every item back in directory order before closing, so Extracted holds one-block, zip1,
    // bzip, secret and stored at indexes 0 to 4.
    for (int i = 0; i < d.Count(); ++i) b.Extracted.push_back(e.Read(i));
    e.CloseArchive();
    b.Bytes = ReadAll(dir / name);

    BlankPasswordChecks(b.Bytes, dir / name);
    return b;
}

}  // namespace

TEST(EngineThreads, DefaultIsOnePerCore) {
    TDidoZovuvora e;
    EXPECT_EQ(e.Threads(), 0u);
    e.SetThreads(1);
    EXPECT_EQ(e.Threads(), 1u);
}

TEST(EngineThreads, ArchivesAndExtractionDoNotDependOnTheThreadCount) {
    TTestDir dir;
    const TBuilt one = Build(dir, "one.kvx", 1);
    ASSERT_EQ(one.Extracted.size(), 5u);
    EXPECT_EQ(one.Extracted[1], Text(2, 1300000));
    EXPECT_EQ(one.Extracted[3], Text(4, 2500000));
    EXPECT_EQ(one.Extracted[4], Text(5, 2200000));
    // 0 is the default value and 3 a fixed count; each archive is compared byte for byte with the
    // one-thread archive, and its extracted texts with those of one thread.
    for (uint32_t threads : {0u, 3u}) {
        const TBuilt many = Build(dir, "many" + std::to_string(threads) + ".kvx", threads);
        EXPECT_TRUE(many.Bytes == one.Bytes) << threads << " threads";
        EXPECT_TRUE(many.Extracted == one.Extracted) << threads << " threads";
    }
}

TEST(EngineThreads, CancelInTheMiddleOfAMultiBlockItemRestoresEveryByte) {
    TTestDir dir;
    TReadingEngine e;
    e.SetThreads(3);
    e.SetFileName(dir / "c.kvx");
    e.OpenArchive();
    e.BeginUpdate();
    EnterText(e, "kept.txt", Text(1, 5000), 1);
    e.EndUpdate();
    const std::string before = ReadAll(dir / "c.kvx");

    int processEvents = 0;
    e.OnFileProgress = [&](TBaseArchiver&, const std::string& name, double, TDZVProcessOperation,
                           TDZVProgressPhase phase, bool& cancel) {
        // Only process events of big.txt are counted; the third one cancels, so the commit stops
        // inside that item and after.txt is never written.
        if (name == "big.txt" && phase == ppProcess && ++processEvents == 3) cancel = true;
    };
    e.SetPassword("pw");
    e.BeginUpdate();
    EnterText(e, "big.txt", Text(2, 6 * 0x80000), 1);  // six blocks; cancelled before the third
    EnterText(e, "after.txt", Text(3, 5000), 1);
    e.EndUpdate();
    EXPECT_EQ(processEvents, 3);
    // The archive file is exactly what it was before the cancelled update, and the directory again
    // holds only kept.txt.
    EXPECT_EQ(ReadAll(dir / "c.kvx"), before);
    ASSERT_EQ(e.DirManager()->Directory().Count(), 1);
    // Read runs with no progress handler attached, so none of its events reaches the counter or
    // the cancel test.
    e.OnFileProgress = nullptr;
    EXPECT_EQ(e.Read(0), Text(1, 5000));
}
