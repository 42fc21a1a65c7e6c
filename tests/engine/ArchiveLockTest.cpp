// Two processes never write one archive at once: the second opener gets the archive read-only, even in the
// middle of the first one's commit, and leaves that commit's journal alone.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/CommitJournal.h"
#include "engine/EngineFixture.h"
#include "platform/FileStream.h"
#include "platform/Files.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// A one-byte message between two processes.
class TPipe {
public:
    // Both descriptors stay open until destruction, so one process can Send after fork while the
    // other waits in Receive.
    TPipe() { EXPECT_EQ(::pipe(m_fd), 0); }
    ~TPipe() {
        ::close(m_fd[0]);
        ::close(m_fd[1]);
    }
    void Send(char c = 'x') { EXPECT_EQ(::write(m_fd[1], &c, 1), 1); }
    char Receive() {
        char c = 0;
        // Returns '\0' when read does not deliver exactly one byte, so a failed wait does not look
        // like a real message.
        return ::read(m_fd[0], &c, 1) == 1 ? c : '\0';
    }

private:
    int m_fd[2] = {-1, -1};
};

// A mode with either of the low two bits set counts as writable. For example 0x22 is writable and
// 0x40 is not.
bool Writable(const TBaseArchiver& e) { return (e.OpenMode() & 3) != 0; }

std::string MakeArchive(const TTestDir& dir) {
    const std::string name = dir / "shared.kvx";
    TDidoZovuvora e;
    e.SetFileName(name);
    e.OpenArchive();
    // Gives the archive one 200000-byte item, so the later test starts from existing content.
    e.AddFromString("first.txt", std::string(200000, 'a'));
    return name;
}

int WaitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A normal exit gives its exit code. A death by signal gives 100 plus the signal number, which
    // keeps it apart from the child exit codes 0, 2 and 3.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

}  // namespace

TEST(ArchiveLock, ASecondProcessReadsButNeverWritesDuringACommit) {
    TTestDir dir;
    const std::string archive = MakeArchive(dir);
    TPipe inCommit, goOn;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TDidoZovuvora e;
        e.SetFileName(archive);
        e.OpenArchive();
        // Exit code 2 means the child could not get the archive writable, so it could not run the
        // commit at all.
        if (!Writable(e)) ::_exit(2);
        bool waited = false;
        e.OnFileProgress = [&](TBaseArchiver&, const std::string&, double, TDZVProcessOperation, TDZVProgressPhase,
                               bool&) {
            // Only the first progress report blocks. The child stops there until the parent has
            // finished its checks, and later reports pass straight through.
            if (waited) return;
            waited = true;
            inCommit.Send();  // the archive is truncated and the journal on disk now
            goOn.Receive();
        };
        e.AddFromString("second.txt", std::string(300000, 'b'));
        ::_exit(0);
    }
    ASSERT_EQ(inCommit.Receive(), 'x');
    const std::string journal = TCommitJournal::NameFor(archive);
    EXPECT_TRUE(FileExists(journal));
    // While the child's commit is running, a read-write open that denies other writers is refused.
    EXPECT_THROW(TFileStream(archive, fm::OpenReadWrite | fm::ShareDenyWrite), EStreamError);
    // A failed load is allowed here, and so is a successful one, but only if the archive is
    // read-only.
    try {
        // An archive in the middle of a commit may not even load; when it does, it is read-only.
        TDidoZovuvora e;
        e.SetFileName(archive);
        e.OpenArchive();
        EXPECT_FALSE(Writable(e));
        EXPECT_THROW(e.BeginUpdate(), EDZVException);
    } catch (const EDZVException&) {
    } catch (const EStreamError&) {
    }
    // Recovery from a second process must leave the running commit's journal alone.
    TCommitJournal::Recover(archive);
    EXPECT_TRUE(FileExists(journal)) << "the running commit's journal was taken away";
    goOn.Send();
    EXPECT_EQ(WaitFor(child), 0);

    TDidoZovuvora e;
    e.SetFileName(archive);
    e.OpenArchive();
    EXPECT_TRUE(Writable(e));
    // After the child exits, the archive holds both items and the journal is gone.
    EXPECT_EQ(e.DirManager()->Directory().Count(), 2);
    EXPECT_FALSE(FileExists(journal));
}

TEST(ArchiveLock, OfTwoProcessesOpeningAtOnceAtMostOneWrites) {
    TTestDir dir;
    const std::string archive = MakeArchive(dir);
    // The race is repeated 20 times because a single round could pass by chance.
    for (int round = 0; round < 20; ++round) {
        TPipe start, opened, release;
        pid_t children[2];
        for (pid_t& child : children) {
            child = ::fork();
            ASSERT_GE(child, 0);
            // Each child waits for its own start byte. Both then open the archive as close
            // together as possible, report 'w' or 'r', and stay open until released, so neither
            // closes before the other has opened.
            if (child == 0) {
                start.Receive();
                TDidoZovuvora e;
                e.SetFileName(archive);
                try {
                    e.OpenArchive();
                } catch (...) {
                    ::_exit(3);  // neither read-only nor writable: the fallback failed
                }
                opened.Send(Writable(e) ? 'w' : 'r');
                release.Receive();
                ::_exit(0);
            }
        }
        start.Send();
        start.Send();
        const char a = opened.Receive(), b = opened.Receive();
        EXPECT_FALSE(a == 'w' && b == 'w') << "round " << round;
        release.Send();
        release.Send();
        EXPECT_EQ(WaitFor(children[0]), 0);
        EXPECT_EQ(WaitFor(children[1]), 0);
    }
}
