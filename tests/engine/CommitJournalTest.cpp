#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "engine/CommitJournal.h"
#include "engine/EngineFixture.h"
#include "engine/WorkingDirectoryFixture.h"
#include "platform/FaultInjection.h"
#include "platform/FileStream.h"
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
    const std::string before = ReadAll(archive);
    std::string journal = TCommitJournal::NameFor(archive);
    {
        // A complete, valid journal of ours, as a commit running in another engine holds it.
        TFileStream a(archive, fm::OpenRead | fm::ShareDenyNone);
        TCommitJournal::Write(archive, a, 100)->Keep();
    }
    const std::string journalBytes = ReadAll(journal);
    {
        TFileStream holder(archive, fm::OpenReadWrite | fm::ShareDenyWrite);
        TCommitJournal::Recover(archive);
        EXPECT_TRUE(FileExists(journal));
        EXPECT_EQ(ReadAll(journal), journalBytes);
    }
    EXPECT_EQ(ReadAll(archive), before);
    // Once nobody holds the archive the same journal is recovered: the test above reached the check it names.
    TCommitJournal::Recover(archive);
    EXPECT_FALSE(FileExists(journal));
    EXPECT_EQ(ReadAll(archive), before);
}

TEST(CommitJournal, AJournalWithAValidHeaderButDamagedContentIsDiscarded) {
    TTestDir dir;
    std::string archive = MakeArchive(dir);
    const std::string before = ReadAll(archive);
    const std::string journal = TCommitJournal::NameFor(archive);
    const int64_t truncation = 100;
    {
        TFileStream a(archive, fm::OpenRead | fm::ShareDenyNone);
        TCommitJournal::Write(archive, a, truncation)->Keep();
    }
    // As if the header reached the disk but one byte of the content did not.
    std::string bytes = ReadAll(journal);
    ASSERT_EQ(int64_t(bytes.size()), TCommitJournal::kHeaderSize + int64_t(before.size()) - truncation);
    const size_t flipped = size_t(TCommitJournal::kHeaderSize) + 1000;
    bytes[flipped] = char(bytes[flipped] ^ 0x20);
    { std::ofstream(journal, std::ios::binary | std::ios::trunc) << bytes; }
    // The archive was not touched yet; the journal must not be copied over it.
    TCommitJournal::Recover(archive);
    EXPECT_FALSE(FileExists(journal));
    EXPECT_EQ(ReadAll(archive), before);
}

TEST(CommitJournal, AJournalWhoseHeaderFailsItsCheckIsDiscarded) {
    TTestDir dir;
    std::string archive = MakeArchive(dir);
    const std::string journal = TCommitJournal::NameFor(archive);
    {
        TFileStream a(archive, fm::OpenRead | fm::ShareDenyNone);
        TCommitJournal::Write(archive, a, 100)->Keep();
    }
    // The archive changes after the journal was written, as a commit changes it.
    { std::ofstream(archive, std::ios::binary | std::ios::app) << "appended by the commit"; }
    const std::string changed = ReadAll(archive);
    // One bit of the header's own check value is wrong; its fields and the content are sound.
    std::string bytes = ReadAll(journal);
    bytes[size_t(TCommitJournal::kHeaderSize) - 1] = char(bytes[size_t(TCommitJournal::kHeaderSize) - 1] ^ 0x01);
    { std::ofstream(journal, std::ios::binary | std::ios::trunc) << bytes; }
    TCommitJournal::Recover(archive);
    EXPECT_FALSE(FileExists(journal));
    EXPECT_EQ(ReadAll(archive), changed);
}

TEST(CommitJournal, ASuccessfulCommitLeavesNoJournal) {
    TTestDir dir;
    std::string archive = MakeArchive(dir);
    EXPECT_FALSE(FileExists(TCommitJournal::NameFor(archive)));
}

TEST(CommitJournal, AFileOfTheJournalsNameThatIsNotOursIsNeverTouched) {
    TTestDir dir;
    std::string archive = MakeArchive(dir);
    const std::string before = ReadAll(archive);
    const std::string journal = TCommitJournal::NameFor(archive);
    { std::ofstream(journal) << "the user's own notes"; }
    TDidoZovuvora e;
    e.SetFileName(archive);
    e.OpenArchive();
    EXPECT_EQ(ReadAll(journal), "the user's own notes");
    // The commit refuses rather than replace the file, and the archive stays as it was.
    e.BeginUpdate();
    AddText(e, "n1", "x");
    EXPECT_THROW(e.EndUpdate(), EStreamError);
    e.CloseArchive();
    EXPECT_EQ(ReadAll(journal), "the user's own notes");
    EXPECT_EQ(ReadAll(archive), before);
}

TEST(CommitJournal, AJournalWhoseArchiveIsGoneIsDiscarded) {
    TTestDir dir;
    std::string archive = MakeArchive(dir);
    {
        TFileStream a(archive, fm::OpenRead | fm::ShareDenyNone);
        TCommitJournal::Write(archive, a, 0)->Keep();
    }
    ASSERT_TRUE(FileExists(TCommitJournal::NameFor(archive)));
    ASSERT_TRUE(DeleteFile(archive));
    // A new archive of the same name is created and committed to without a stale journal in the way.
    TDidoZovuvora e;
    e.SetFileName(archive);
    e.OpenArchive();
    EXPECT_FALSE(FileExists(TCommitJournal::NameFor(archive)));
    e.AddFromString("a.txt", "a");
    e.CloseArchive();
    e.OpenArchive();
    EXPECT_EQ(e.DirManager()->Directory().Count(), 1);
}

TEST(CommitJournal, AReaderDoesNotStopTheRepair) {
    TTestDir dir;
    std::string archive = MakeArchive(dir);
    const std::string before = ReadAll(archive);
    CommitAndDie(archive, true);
    TFileStream reader(archive, fm::OpenRead | fm::ShareDenyNone);
    TCommitJournal::Recover(archive);
    EXPECT_FALSE(FileExists(TCommitJournal::NameFor(archive)));
    EXPECT_EQ(ReadAll(archive), before);
}

// Items whose directory order differs from their order in the file (other tools may write them so):
// a commit must not cut off an item it keeps in place.
TEST(CommitJournal, ItemsStoredOutOfOrderSurviveADelete) {
    TTestDir dir;
    std::string archive = MakeArchive(dir);
    TTestEngine e;
    e.SetFileName(archive);
    e.OpenArchive();
    // The directory is written in reverse order over the same item data.
    TDZVDirArray& items = e.DirManager()->Directory();
    TDZVDirArray reversed;
    for (int32_t i = items.Count() - 1; i >= 0; --i) reversed.Add(items.ItemPtr(i));
    items.Assign(reversed);
    e.SetArchiveComment("reversed");
    e.CloseArchive();

    e.OpenArchive();
    ASSERT_EQ(e.DirManager()->Directory().ItemPtr(0).FileName, "f2");
    e.SetFileMasks({"f1"});
    e.DeleteFiles();
    e.CloseArchive();
    e.OpenArchive();
    ASSERT_EQ(e.DirManager()->Directory().Count(), 2);
    EXPECT_EQ(e.ReadItem(0), Big(2));
    EXPECT_EQ(e.ReadItem(1), Big(0));
}

TEST(CommitJournal, ACommentWrittenOutsideAnUpdateIsJournaledToo) {
    TTestDir dir;
    std::string archive = MakeArchive(dir);
    const std::string before = ReadAll(archive);
    TDidoZovuvora e;
    e.SetFileName(archive);
    e.OpenArchive();
    {
        // The journal of the old directory is written whole, every write after it fails: the new directory
        // cannot be written nor the old one put back in-process, so the archive closes and the next open
        // restores it.
        const int64_t journalBytes = 2 * TCommitJournal::kHeaderSize + int64_t(before.size()) -
                                     e.DirManager()->ExistingDirectoryStart();
        TFaultPlan plan = TFaultPlan::FailAfterBytes(uint64_t(journalBytes), /*lasting=*/true);
        TFaultScope scope(plan);
        EXPECT_THROW(e.SetArchiveComment("a new comment"), std::exception);
        EXPECT_TRUE(plan.Faulted());
        EXPECT_FALSE(e.Active());
    }
    EXPECT_TRUE(FileExists(TCommitJournal::NameFor(archive)));
    e.OpenArchive();
    EXPECT_EQ(e.ArchiveComment(), "");
    e.CloseArchive();
    EXPECT_EQ(ReadAll(archive), before);
}
