// Files of one block are coded ahead on worker threads while a commit writes the items before them: the
// archive, the events and a cancel are the same as with one thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/EngineFixture.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

std::string Content(int i, size_t n) {
    std::string s;
    while (s.size() < n) s += "file " + std::to_string(i) + " line " + std::to_string(s.size() * 7919 % 100003) + "\n";
    s.resize(n);
    return s;
}

// Thirty files of a few bytes to a few KiB, an empty one, one of several blocks at the fast modes (coded
// ahead whole by one worker), a folder.
void MakeTree(const TTestDir& tree) {
    for (int i = 0; i < 30; ++i) tree.Write("f" + std::to_string(i) + ".txt", Content(i, size_t(i) * 997 % 20000 + 1));
    tree.Write("empty.txt");
    tree.Write("big.txt", Content(99, 1300000));
    tree.Write("sub/g.txt", Content(50, 3000));
}

struct TRun {
    std::string Bytes;
    std::vector<std::string> Events;
};

struct TCoding {
    TDZVCompressionAlgorithm Algorithm;
    uint8_t Mode;
    std::string Password;
};

// An archive of one item, made once, so that every run starts from the same bytes.
std::string BaseArchive(const TTestDir& out) {
    const std::string base = out / "base.kvx";
    TDidoZovuvora e;
    e.SetFileName(base);
    e.OpenArchive();
    e.AddFromString("first.txt", "in the archive before");
    e.CloseArchive();
    return base;
}

// Adds the tree to a copy of base; cancelAt names a file whose first block event answers Cancel.
TRun AddTree(const TTestDir& tree, const std::string& base, const std::string& archive, uint32_t threads,
             const TCoding& c, const std::string& cancelAt = "") {
    std::filesystem::copy_file(base, archive, std::filesystem::copy_options::overwrite_existing);
    TDidoZovuvora e;
    e.SetThreads(threads);
    e.SetFileName(archive);
    e.OpenArchive();
    TRun run;
    e.OnFileProgress = [&](TBaseArchiver&, const std::string& name, double progress, TDZVProcessOperation,
                           TDZVProgressPhase phase, bool& cancel) {
        run.Events.push_back("file " + name + " " + std::to_string(progress) + " " + std::to_string(int(phase)));
        if (phase == ppProcess && !cancelAt.empty() && name == cancelAt) cancel = true;
    };
    e.OnOverallProgress = [&](TBaseArchiver&, double progress, TDZVProcessOperation, TDZVProgressPhase phase,
                              bool&) { run.Events.push_back("all " + std::to_string(progress) + " " + std::to_string(int(phase))); };
    e.SetCompressionAlgorithm(c.Algorithm);
    e.SetCompressionMode(c.Mode);
    if (!c.Password.empty()) {
        e.SetCryptoAlgorithm(caRijndael_128);
        e.SetPassword(c.Password);
    }
    e.SetBaseDir(tree.Path());
    e.Options().SetRecurse(true);
    e.SetFileMasks({"*"});
    e.AddFiles();
    e.CloseArchive();
    run.Bytes = ReadAll(archive);
    BlankPasswordChecks(run.Bytes, archive);
    return run;
}

}  // namespace

TEST(ItemPrefetch, ArchivesAndEventsDoNotDependOnTheThreadCount) {
    TTestDir tree, out;
    MakeTree(tree);
    const std::string base = BaseArchive(out);
    const TCoding cases[] = {
        {caZLIB, 1, ""}, {caZLIB, 6, "pw"}, {caBZIP, 9, "pw"}, {caPPM, 6, ""}, {caZLIB, 0, "pw"},
    };
    for (const TCoding& c : cases) {
        const std::string label = std::to_string(int(c.Algorithm)) + "/" + std::to_string(c.Mode) + "/" + c.Password;
        const TRun one = AddTree(tree, base, out / "one.kvx", 1, c);
        const TRun many = AddTree(tree, base, out / "many.kvx", 3, c);
        EXPECT_TRUE(many.Bytes == one.Bytes) << label;
        EXPECT_EQ(many.Events, one.Events) << label;
        EXPECT_GT(one.Events.size(), 60u) << label;
    }
}

// More small files than jobs fit at a time, then one large file of one block: the workers take the large
// file out of turn, as soon as it is queued, and the archive is still the one of one thread.
TEST(ItemPrefetch, LargeFileAfterManySmallOnesGivesTheArchiveOfOneThread) {
    TTestDir tree, out;
    for (int i = 0; i < 300; ++i) tree.Write("s/f" + std::to_string(1000 + i) + ".txt", Content(i, 4200 + size_t(i) * 31));
    tree.Write("zz.txt", Content(7, 1000000));
    const std::string base = BaseArchive(out);
    for (const TCoding& c : {TCoding{caZLIB, 6, ""}, TCoding{caBZIP, 9, "pw"}}) {
        const std::string label = std::to_string(int(c.Algorithm)) + "/" + std::to_string(c.Mode);
        const TRun one = AddTree(tree, base, out / "one.kvx", 1, c);
        const TRun many = AddTree(tree, base, out / "many.kvx", 2, c);
        EXPECT_TRUE(many.Bytes == one.Bytes) << label;
        EXPECT_EQ(many.Events, one.Events) << label;
    }
}

TEST(ItemPrefetch, CancelAtALaterFileRestoresTheArchive) {
    TTestDir tree, out;
    MakeTree(tree);
    const std::string base = BaseArchive(out);
    const std::string archive = out / "c.kvx";
    const std::string before = ReadAll(base);
    const TCoding c{caBZIP, 6, "pw"};
    const TRun one = AddTree(tree, base, archive, 1, c, "f17.txt");
    EXPECT_TRUE(ReadAll(archive) == before);
    const TRun many = AddTree(tree, base, archive, 3, c, "f17.txt");
    EXPECT_TRUE(ReadAll(archive) == before);
    EXPECT_EQ(many.Events, one.Events);

    TDidoZovuvora e;
    e.SetFileName(archive);
    e.OpenArchive();
    EXPECT_EQ(e.DirManager()->Directory().Count(), 1);
}
