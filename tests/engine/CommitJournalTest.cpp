#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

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
    item.Work().SourceStream = s;
    item.Work().OwnsSourceStream = true;
    engine.DirManager()->Directory().Add(item);
}

std::string Big(int seed) {
    std::string s;
    for (int i = 0; s.size() < 600000; ++i) s += std::to_string(seed * 7919 + i * 31) + ",";
    return s;
}

// An archive of three items on disk.
std::string MakeArchive(TTestDir& dir, const std::string& base = "j.kvx") {
    std::string name = dir / base;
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
            first.Work().SourceStream = s;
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

// Puts bytes at path as a new file (whatever was there goes first).
void ReplaceFile(const std::string& path, const std::string& bytes) {
    ::unlink(path.c_str());
    std::ofstream(path, std::ios::binary) << bytes;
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

TEST(CommitJournal, AnUnfinishedJournalOfThisArchiveIsDiscardedWithoutTouchingTheArchive) {
    TTestDir dir;
    std::string archive = MakeArchive(dir);
    const std::string before = ReadAll(archive);
    {
        // What a crash while the journal was written leaves: the bound header marked unfinished and part of
        // the saved bytes.
        TFileStream a(archive, fm::OpenRead | fm::ShareDenyNone);
        auto j = TCommitJournal::Write(archive, a, 100);
        TJournalHeader h;
        std::string bytes = ReadAll(TCommitJournal::NameFor(archive));
        ASSERT_TRUE(TCommitJournal::DecodeHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), h));
        h.Complete = false;
        j->Keep();
        bytes.resize(bytes.size() / 2);
        TCommitJournal::EncodeHeader(h, reinterpret_cast<uint8_t*>(bytes.data()));
        ReplaceFile(TCommitJournal::NameFor(archive), bytes);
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
    // Whatever else is at the name while a writer holds the archive, it is never taken away.
    TFileStream holder(archive, fm::OpenReadWrite | fm::ShareDenyWrite);
    { std::ofstream(journal) << "a commit in progress elsewhere"; }
    EXPECT_THROW(TCommitJournal::Recover(archive), EDZVException);
    EXPECT_EQ(ReadAll(journal), "a commit in progress elsewhere");
}

TEST(CommitJournal, AJournalWithAValidHeaderButDamagedContentIsKeptAndReported) {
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
    // The journal must not be copied over the archive, nor deleted: it is reported for the user to judge.
    EXPECT_THROW(TCommitJournal::Recover(archive), EDZVException);
    EXPECT_EQ(ReadAll(journal), bytes);
    EXPECT_EQ(ReadAll(archive), before);
}

TEST(CommitJournal, AJournalWhoseHeaderFailsItsCheckIsKeptAndReported) {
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
    EXPECT_THROW(TCommitJournal::Recover(archive), EDZVException);
    EXPECT_EQ(ReadAll(journal), bytes);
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
    // The open stops and says why; nothing is applied and nothing deleted.
    try {
        e.OpenArchive();
        ADD_FAILURE() << "the archive opened past a file at its journal's name";
    } catch (const EDZVException& x) {
        EXPECT_EQ(x.NativeError(), 55);
        EXPECT_NE(std::string(x.what()).find("not a rollback journal"), std::string::npos) << x.what();
    }
    EXPECT_FALSE(e.Active());
    EXPECT_EQ(ReadAll(journal), "the user's own notes");
    EXPECT_EQ(ReadAll(archive), before);
}

TEST(CommitJournal, AJournalWhoseArchiveIsGoneIsKeptAndReported) {
    TTestDir dir;
    std::string archive = MakeArchive(dir);
    {
        TFileStream a(archive, fm::OpenRead | fm::ShareDenyNone);
        TCommitJournal::Write(archive, a, 0)->Keep();
    }
    ASSERT_TRUE(FileExists(TCommitJournal::NameFor(archive)));
    const std::string journalBytes = ReadAll(TCommitJournal::NameFor(archive));
    ASSERT_TRUE(DeleteFile(archive));
    // Nothing can show whose it is now: a new archive of the same name is not made over it.
    TDidoZovuvora e;
    e.SetFileName(archive);
    EXPECT_THROW(e.OpenArchive(), EDZVException);
    EXPECT_EQ(ReadAll(TCommitJournal::NameFor(archive)), journalBytes);
    EXPECT_FALSE(FileExists(archive));
    // Once the user has removed it, the name is free again.
    ASSERT_TRUE(DeleteFile(TCommitJournal::NameFor(archive)));
    e.OpenArchive();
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

// ---- Files planted at the journal's name ----

namespace {

// An archive whose last commit was killed, so that a genuine journal lies beside it; returns the journal's
// bytes (the journal itself is taken away, for each case to plant what it needs).
std::string KilledCommit(TTestDir& dir, std::string& archive, const std::string& name = "j.kvx") {
    archive = dir / name;
    if (name != "j.kvx") std::filesystem::copy_file(MakeArchive(dir), archive);
    else MakeArchive(dir);
    CommitAndDie(archive, true);
    const std::string journal = TCommitJournal::NameFor(archive);
    std::string bytes = ReadAll(journal);
    ::unlink(journal.c_str());
    return bytes;
}

std::string WithHeader(std::string bytes, const std::function<void(TJournalHeader&)>& edit) {
    TJournalHeader h;
    EXPECT_TRUE(TCommitJournal::DecodeHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), h));
    edit(h);
    TCommitJournal::EncodeHeader(h, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

// What lies at a path, without following a link: its kind, and its bytes or target.
std::string Describe(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "<nothing>";
    if (S_ISLNK(st.st_mode)) return "link to " + std::filesystem::read_symlink(path).string();
    if (S_ISFIFO(st.st_mode)) return "fifo";
    return "file uid " + std::to_string(st.st_uid) + " mode " + std::to_string(st.st_mode & 07777) + ": " +
           ReadAll(path);
}

struct TPlantCase {
    const char* Label;
    const char* Reason;  // a phrase of the report
    std::function<void(const std::string& journal, const std::string& genuine, TTestDir& dir)> Plant;
    bool NeedsRoot = false;  // only root can give a file to another user
};

}  // namespace

TEST(PlantedJournal, NothingButAGenuineJournalOfThisArchiveIsEverApplied) {
    const std::vector<TPlantCase> cases = {
        {"owned by another user", "another user",
         [](const std::string& j, const std::string& g, TTestDir&) {
             ReplaceFile(j, g);
             ASSERT_EQ(::chown(j.c_str(), 65534, 65534), 0);
         },
         true},
        {"a symbolic link to a genuine journal", "symbolic link",
         [](const std::string& j, const std::string& g, TTestDir& dir) {
             const std::string elsewhere = dir.Write("elsewhere.dzj", g);
             ASSERT_EQ(::symlink(elsewhere.c_str(), j.c_str()), 0);
         }},
        {"a second name of a genuine journal", "hard links",
         [](const std::string& j, const std::string& g, TTestDir& dir) {
             const std::string other = dir.Write("other-name.dzj", g);
             ASSERT_EQ(::link(other.c_str(), j.c_str()), 0);
         }},
        {"a FIFO", "not a regular file",
         [](const std::string& j, const std::string&, TTestDir&) { ASSERT_EQ(::mkfifo(j.c_str(), 0600), 0); }},
        {"cut point beyond the archive", "sizes",
         [](const std::string& j, const std::string& g, TTestDir&) {
             ReplaceFile(j, WithHeader(g, [](TJournalHeader& h) {
                             h.Truncation += int64_t(1) << 40;
                             h.OriginalLength += int64_t(1) << 40;
                         }));
         }},
        {"a length of 1 TiB", "sizes",
         [](const std::string& j, const std::string& g, TTestDir&) {
             ReplaceFile(j, WithHeader(g, [](TJournalHeader& h) {
                             h.OriginalLength = int64_t(1) << 40;
                             h.ContentLength = h.OriginalLength - h.Truncation;
                         }));
         }},
        {"more saved bytes than the journal holds", "sizes",
         [](const std::string& j, const std::string& g, TTestDir&) { ReplaceFile(j, g.substr(0, g.size() - 1)); }},
        {"another archive's journal", "another archive",
         [](const std::string& j, const std::string&, TTestDir& dir) {
             std::string other;
             TTestDir otherDir;
             const std::string bytes = KilledCommit(otherDir, other);
             (void)dir;
             ReplaceFile(j, bytes);
         }},
        {"another inode of the same name", "another archive",
         [](const std::string& j, const std::string& g, TTestDir&) {
             ReplaceFile(j, WithHeader(g, [](TJournalHeader& h) { h.Inode ^= 1; }));
         }},
        {"another name", "another archive",
         [](const std::string& j, const std::string& g, TTestDir&) {
             ReplaceFile(j, WithHeader(g, [](TJournalHeader& h) { h.ArchiveName = "other.kvx"; }));
         }},
        {"saved bytes changed", "check sum",
         [](const std::string& j, const std::string& g, TTestDir&) {
             std::string bytes = g;
             bytes[bytes.size() - 7] ^= 0x55;
             ReplaceFile(j, bytes);
         }},
        {"a damaged header", "incomplete or damaged",
         [](const std::string& j, const std::string& g, TTestDir&) {
             std::string bytes = g;
             bytes[20] ^= 1;
             ReplaceFile(j, bytes);
         }},
        {"an empty file", "not a rollback journal",
         [](const std::string& j, const std::string&, TTestDir&) { ReplaceFile(j, ""); }},
    };
    for (const TPlantCase& c : cases) {
        SCOPED_TRACE(c.Label);
        if (c.NeedsRoot && ::geteuid() != 0) {
            std::cout << "case \"" << c.Label << "\" left out: it needs root\n";
            continue;
        }
        TTestDir dir;
        std::string archive;
        const std::string genuine = KilledCommit(dir, archive);
        const std::string journal = TCommitJournal::NameFor(archive);
        c.Plant(journal, genuine, dir);
        const std::string archiveBefore = ReadAll(archive);
        const std::string planted = Describe(journal);
        TDidoZovuvora e;
        e.SetFileName(archive);
        try {
            e.OpenArchive();
            ADD_FAILURE() << "opened";
        } catch (const EDZVException& x) {
            EXPECT_EQ(x.NativeError(), 55);
            EXPECT_NE(std::string(x.what()).find(c.Reason), std::string::npos) << x.what();
            EXPECT_NE(std::string(x.what()).find(journal), std::string::npos) << x.what();
        }
        EXPECT_EQ(ReadAll(archive), archiveBefore);
        EXPECT_EQ(Describe(journal), planted);
    }
}

TEST(PlantedJournal, AJournalOfRootIsAppliedToAnotherUsersArchive) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the archive another owner";
    TTestDir dir;
    const std::string archive = MakeArchive(dir);
    const std::string before = ReadAll(archive);
    CommitAndDie(archive, true);
    ASSERT_EQ(::chown(archive.c_str(), 65534, 65534), 0);
    TDidoZovuvora e;
    e.SetFileName(archive);
    e.OpenArchive();
    e.CloseArchive();
    EXPECT_EQ(ReadAll(archive), before);
    EXPECT_FALSE(FileExists(TCommitJournal::NameFor(archive)));
}

namespace {

// Runs plant in a child process under uid and gid 65534 ("nobody"); true when it succeeded.
bool AsAnotherUser(const std::function<bool()>& plant) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(plant() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// A shared directory (world-writable and sticky, as /tmp): another local user can create names in it.
TEST(PlantedJournal, AnotherUserInASharedDirectoryCannotChangeTheArchive) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TTestDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 01777), 0);
    std::string archive;
    const std::string genuine = KilledCommit(dir, archive);
    const std::string journal = TCommitJournal::NameFor(archive);
    const std::string archiveBefore = ReadAll(archive);
    // A copy of a journal that would pass every other check, written by the other user.
    ASSERT_TRUE(AsAnotherUser([&] {
        std::ofstream out(journal, std::ios::binary);
        out << genuine;
        return bool(out.flush());
    }));
    for (const std::string command : {"open", "open read-only"}) {
        SCOPED_TRACE(command);
        TDidoZovuvora e;
        e.SetFileName(archive);
        try {
            if (command == "open") e.OpenArchive();
            else e.OpenArchive(fm::OpenRead | fm::ShareDenyNone);
            ADD_FAILURE() << "opened";
        } catch (const EDZVException& x) {
            EXPECT_NE(std::string(x.what()).find("another user"), std::string::npos) << x.what();
        }
        EXPECT_EQ(ReadAll(archive), archiveBefore);
        EXPECT_EQ(ReadAll(journal), genuine);
    }
}

TEST(PlantedJournal, ADanglingLinkAtTheJournalsNameMakesTheCommitFailWithoutCreatingAnything) {
    TTestDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 01777), 0);
    const std::string archive = MakeArchive(dir);
    const std::string before = ReadAll(archive);
    const std::string journal = TCommitJournal::NameFor(archive);
    const std::string target = dir / "made-through-the-link";
    TDidoZovuvora e;
    e.SetFileName(archive);
    e.OpenArchive();
    // Planted after the open, as a link would appear between two commands, by another user where possible.
    auto plant = [&] { return ::symlink(target.c_str(), journal.c_str()) == 0; };
    if (::geteuid() == 0) ASSERT_TRUE(AsAnotherUser(plant));
    else ASSERT_TRUE(plant());
    e.BeginUpdate();
    AddText(e, "n1", "new");
    EXPECT_THROW(e.EndUpdate(), EStreamError);
    e.CloseArchive();
    struct stat st {};
    EXPECT_NE(::lstat(target.c_str(), &st), 0) << "a file was created through the link";
    EXPECT_EQ(ReadAll(archive), before);
    EXPECT_EQ(Describe(journal), "link to " + target);
}

TEST(CommitJournal, TheJournalIsPrivateFromItsCreation) {
    TTestDir dir;
    const std::string archive = MakeArchive(dir);
    const mode_t old = ::umask(0);  // whatever the umask, the saved bytes are nobody else's to read
    TDidoZovuvora e;
    e.SetFileName(archive);
    e.OpenArchive();
    mode_t seen = 0;
    uid_t owner = 0;
    e.OnFileProgress = [&](TBaseArchiver&, const std::string&, double, TDZVProcessOperation, TDZVProgressPhase,
                           bool&) {
        struct stat st {};
        if (seen == 0 && ::lstat(TCommitJournal::NameFor(archive).c_str(), &st) == 0) {
            seen = st.st_mode;
            owner = st.st_uid;
        }
    };
    e.BeginUpdate();
    AddText(e, "n1", "new");
    e.EndUpdate();
    ::umask(old);
    EXPECT_TRUE(S_ISREG(seen));
    EXPECT_EQ(seen & 07777, mode_t(0600));
    EXPECT_EQ(owner, ::geteuid());
}

// Base names up to the longest a file system allows: the journal gets a name that fits, and the killed commit
// is still undone.
TEST(CommitJournal, LongestArchiveNamesHaveAJournal) {
    for (size_t length : {251u, 252u, 253u, 255u}) {
        TTestDir dir;
        const std::string archive = MakeArchive(dir, std::string(length - 4, 'n') + ".kvx");
        const std::string before = ReadAll(archive);
        CommitAndDie(archive, true);
        const std::string journal = TCommitJournal::NameFor(archive);
        EXPECT_LE(journal.size() - dir.Path().size() - 1, 255u);
        EXPECT_TRUE(FileExists(journal)) << length;
        TDidoZovuvora e;
        e.SetFileName(archive);
        e.OpenArchive();
        e.CloseArchive();
        EXPECT_FALSE(FileExists(journal)) << length;
        EXPECT_EQ(ReadAll(archive), before) << length;
    }
    // Two long names that differ only at their end have journals of their own.
    EXPECT_NE(TCommitJournal::NameFor(std::string(300, 'a') + "1.kvx"), TCommitJournal::NameFor(std::string(300, 'a') + "2.kvx"));
}

// Whom a journal file is trusted from is decided by its facts alone, so that the rule holds for any account
// the tests run as.
TEST(CommitJournal, JournalFileIsTrustedFromTheArchivesOwnerOrRoot) {
    struct Case {
        uint32_t Owner;
        bool Regular;
        uint64_t Links;
        uint32_t ArchiveOwner;
        bool Trusted;
    };
    const Case cases[] = {
        {1000, true, 1, 1000, true},  {0, true, 1, 1000, true},     {1001, true, 1, 1000, false},
        {65534, true, 1, 0, false},   {0, true, 1, 0, true},        {1000, false, 1, 1000, false},
        {1000, true, 2, 1000, false}, {1001, false, 2, 1000, false},
    };
    for (const Case& c : cases) {
        TFileFacts journal;
        journal.Exists = true;
        journal.IsRegular = c.Regular;
        journal.Owner = c.Owner;
        journal.Links = c.Links;
        EXPECT_EQ(TCommitJournal::FileRefusal(journal, c.ArchiveOwner).empty(), c.Trusted)
            << c.Owner << " " << c.Regular << " " << c.Links << " " << c.ArchiveOwner;
    }
    EXPECT_FALSE(TCommitJournal::FileRefusal(TFileFacts{}, 0).empty());
}
