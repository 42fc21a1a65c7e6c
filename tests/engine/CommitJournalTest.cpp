#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "engine/CommitJournal.h"
#include "engine/EngineFixture.h"
#include "platform/Files.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

void AddText(TDidoZovuvora& engine, const std::string& name, const std::string& text) {
    TDirItem item;
    item.FileName = name;
    item.Method = engine.MethodCode();
    item.ItemCompressionMode = 1;
    item.Crc32 = 0xFFFFFFFF;
    item.ExternalAttributes = kAttrArchive;
    item.IsNew = true;
    item.Operation = poAdd;
    auto s = std::make_shared<TMemoryStream>();
    s->WriteBuffer(text.data(), text.size());
    item.SourceStream = s;
    item.OwnsSourceStream = true;
    engine.DirManager()->Directory().Add(item);
}

std::string Big(int seed) {
    std::string s;
    for (int i = 0; s.size() < 600000; ++i) s += std::to_string(seed * 7919 + i * 31) + ",";
    return s;
}

// An archive of three items on disk.
std::string MakeArchive(TTestDir& dir) {
    std::string name = dir / "j.kvx";
    TDidoZovuvora e;
    e.SetFileName(name);
    e.OpenArchive();
    e.BeginUpdate();
    for (int i = 0; i < 3; ++i) AddText(e, "f" + std::to_string(i), Big(i));
    e.EndUpdate();
    return name;
}

// Runs a commit in a child process that dies (no clean-up at all) in the middle of its second new item.
void CommitAndDie(const std::string& archive, bool replaceFirst) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        TDidoZovuvora e;
        e.SetFileName(archive);
        e.OpenArchive();
        int starts = 0;
        e.OnFileProgress = [&](TBaseArchiver&, const std::string&, double, TDZVProcessOperation, TDZVProgressPhase ph,
                               bool&) {
            if (ph == ppStart) ++starts;
            if (starts == 2 && ph == ppProcess) _exit(0);
        };
        e.BeginUpdate();
        if (replaceFirst) {
            TDirItem& first = e.DirManager()->Directory().ItemPtr(0);
            first.IsNew = true;
            first.Operation = poUpdate;
            first.ItemCompressionMode = 1;
            auto s = std::make_shared<TMemoryStream>();
            s->WriteBuffer("new", 3);
            first.SourceStream = s;
        }
        AddText(e, "n1", Big(10));
        AddText(e, "n2", Big(11));
        e.EndUpdate();
        _exit(3);  // not reached
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

TEST(CommitJournal, AKilledCommitIsUndoneAtTheNextOpen) {
    for (bool replaceFirst : {false, true}) {
        TTestDir dir;
        std::string archive = MakeArchive(dir);
        const std::string before = ReadAll(archive);
        CommitAndDie(archive, replaceFirst);
        EXPECT_TRUE(FileExists(TCommitJournal::NameFor(archive)));
        EXPECT_NE(ReadAll(archive), before);

        TDidoZovuvora e;
        e.SetFileName(archive);
        e.OpenArchive();
        EXPECT_FALSE(FileExists(TCommitJournal::NameFor(archive)));
        EXPECT_EQ(e.DirManager()->Directory().Count(), 3);
        e.CloseArchive();
        EXPECT_EQ(ReadAll(archive), before) << "replaceFirst=" << replaceFirst;
    }
}

TEST(CommitJournal, AnIncompleteJournalIsDiscardedWithoutTouchingTheArchive) {
    TTestDir dir;
    std::string archive = MakeArchive(dir);
    const std::string before = ReadAll(archive);
    {
        TFileStream a(archive, fm::OpenRead | fm::ShareDenyNone);
        auto j = TCommitJournal::Write(archive, a, 100);
        j->Content().SetSize(j->Content().Size() - 1);  // cut short, as by a crash while it was written
        std::string keep = TCommitJournal::NameFor(archive) + ".copy";
        EXPECT_EQ(::link(TCommitJournal::NameFor(archive).c_str(), keep.c_str()), 0);
        j.reset();
        EXPECT_EQ(::rename(keep.c_str(), TCommitJournal::NameFor(archive).c_str()), 0);
    }
    TCommitJournal::Recover(archive);
    EXPECT_FALSE(FileExists(TCommitJournal::NameFor(archive)));
    EXPECT_EQ(ReadAll(archive), before);
}

TEST(CommitJournal, AJournalOfAnArchiveSomeoneHoldsIsLeftAlone) {
    TTestDir dir;
    std::string archive = MakeArchive(dir);
    std::string journal = TCommitJournal::NameFor(archive);
    { std::ofstream(journal) << "a commit in progress elsewhere"; }
    TFileStream holder(archive, fm::OpenReadWrite | fm::ShareDenyWrite);
    TCommitJournal::Recover(archive);
    EXPECT_TRUE(FileExists(journal));
}

TEST(CommitJournal, ASuccessfulCommitLeavesNoJournal) {
    TTestDir dir;
    std::string archive = MakeArchive(dir);
    EXPECT_FALSE(FileExists(TCommitJournal::NameFor(archive)));
}
