/*
 * Exercises the platform streams: share modes of TFileStream between handles and between
 * processes, truncation of a memory stream, unannounced readers that keep the size seen at
 * opening, and unnamed files published under a name. Every file lives in a per-process directory
 * from TempPath. A holder is kept open by its scope to make a later open fail, and leaving that
 * scope releases it, so the order of scopes matters.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/FileStream.h"
#include "platform/Stream.h"

using namespace sorvel;

namespace {
std::string TempPath(const char* name) {
    // The process id keeps concurrent runs apart. The directory is made when missing and is left
    // behind afterwards.
    auto dir = std::filesystem::temp_directory_path() / ("sorvel-stream-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}
}  // namespace

TEST(TFileStream, ExclusiveProbeFailsWhileAnotherHandleHasTheFile) {
    std::string path = TempPath("share.bin");
    { TFileStream create(path, fm::Create); create.WriteBuffer("abc", 3); }
    TFileStream holder(path, fm::OpenReadWrite | fm::ShareDenyWrite);
    // A second read/write open that also denies writers must throw while the holder is open. The
    // read-only deny-none open below still succeeds and sees the three bytes written by the Create
    // scope.
    EXPECT_THROW(TFileStream(path, fm::OpenReadWrite | fm::ShareDenyWrite), EStreamError);
    TFileStream reader(path, fm::OpenRead | fm::ShareDenyNone);
    char buf[3];
    reader.ReadBuffer(buf, 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
}

TEST(TMemoryStream, WriteSeekTruncate) {
    TMemoryStream m;
    m.WriteBuffer("hello", 5);
    m.SetPosition(1);
    char c;
    m.ReadBuffer(&c, 1);
    EXPECT_EQ(c, 'e');
    m.SetSize(2);
    EXPECT_EQ(m.Size(), 2);
    EXPECT_EQ(m.Position(), 2);
    // Size 2 with the position at 2 leaves nothing to read, so a one-byte ReadBuffer throws
    // instead of returning short.
    EXPECT_THROW(m.ReadBuffer(&c, 1), EStreamError);
}

namespace {
// The stream is destroyed before returning, so a successful probe holds nothing afterwards.
bool CanOpen(const std::string& path, uint16_t mode) {
    try {
        TFileStream s(path, mode);
        return true;
    } catch (const EStreamError&) {
        return false;
    }
}
}  // namespace

// The archive open sequence: an exclusive read/write probe first, a read-only deny-none open when it fails.
TEST(TFileStream, SecondOpenAgainstAHolder) {
    std::string path = TempPath("holder.bin");
    { TFileStream create(path, fm::Create); }
    const uint16_t probe = fm::OpenReadWrite | fm::ShareExclusive;
    const uint16_t readOnly = fm::OpenRead | fm::ShareDenyNone;
    struct Case { uint16_t holder; bool probeOpens; bool readOnlyOpens; };
    // The exclusive probe fails against every holder. The read-only deny-none open fails only
    // against a holder that is exclusive, compat or denies reading.
    const Case cases[] = {
        {fm::OpenReadWrite | fm::ShareExclusive, false, false},
        {fm::OpenReadWrite | fm::ShareCompat, false, false},
        {fm::OpenReadWrite | fm::ShareDenyWrite, false, true},
        {fm::OpenReadWrite | fm::ShareDenyNone, false, true},
        {fm::OpenRead | fm::ShareDenyNone, false, true},
        {fm::OpenWrite | fm::ShareDenyNone, false, true},
        {fm::OpenRead | fm::ShareDenyWrite, false, true},
        {fm::OpenRead | fm::ShareDenyRead, false, false},
    };
    // Each holder closes at the end of its iteration, so no case sees the one before it.
    for (const Case& c : cases) {
        TFileStream holder(path, c.holder);
        EXPECT_EQ(CanOpen(path, probe), c.probeOpens) << std::hex << c.holder;
        EXPECT_EQ(CanOpen(path, readOnly), c.readOnlyOpens) << std::hex << c.holder;
    }
    EXPECT_TRUE(CanOpen(path, probe));  // every holder has gone
}

TEST(TFileStream, ShareModesHoldAcrossProcesses) {
    std::string path = TempPath("process.bin");
    { TFileStream create(path, fm::Create); }
    TFileStream holder(path, fm::OpenReadWrite | fm::ShareDenyWrite);
    // The child opens the file without the parent's handles, so the expected denials must be
    // visible to another process.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips the child's own test teardown. Success is reported as 1, so a plain zero exit
    // counts as failure. A crash fails WIFEXITED instead.
    if (child == 0) {
        // 1: the probe failed and the read-only open worked, as expected.
        bool expected = !CanOpen(path, fm::OpenReadWrite | fm::ShareExclusive) &&
                        CanOpen(path, fm::OpenRead | fm::ShareDenyNone);
        ::_exit(expected ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(TFileStream, WriteOnlyOpenWritesAndTakesPartInSharing) {
    std::string path = TempPath("writeonly.bin");
    { TFileStream create(path, fm::Create); }
    {
        TFileStream w(path, fm::OpenWrite | fm::ShareDenyWrite);
        w.WriteBuffer("xyz", 3);
        // A write-only holder that denies writers keeps out a read/write open but not a read-only
        // one.
        EXPECT_FALSE(CanOpen(path, fm::OpenReadWrite | fm::ShareDenyNone));
        EXPECT_TRUE(CanOpen(path, fm::OpenRead | fm::ShareDenyNone));
    }
    TFileStream r(path, fm::OpenRead | fm::ShareDenyNone);
    EXPECT_EQ(r.Size(), 3);
}

TEST(TFileStream, UnannouncedReaderRespectsDenialsAndDeniesNothing) {
    std::string path = TempPath("unannounced.bin");
    { TFileStream create(path, fm::Create); }
    // The Unannounced flag is combined with an ordinary read-only deny-none open.
    const uint16_t unannounced = fm::OpenRead | fm::ShareDenyNone | fm::Unannounced;
    {
        TFileStream holder(path, fm::OpenReadWrite | fm::ShareExclusive);
        EXPECT_FALSE(CanOpen(path, unannounced));  // a holder that denies reading keeps it out
    }
    {
        TFileStream holder(path, fm::OpenReadWrite | fm::ShareDenyWrite);
        EXPECT_TRUE(CanOpen(path, unannounced));  // denying writers only does not
    }
    TFileStream reader(path, unannounced);
    // The unannounced reader is still open here, yet an exclusive read/write probe succeeds.
    EXPECT_TRUE(CanOpen(path, fm::OpenReadWrite | fm::ShareExclusive));  // and it holds no one off
}

// A source file is read once, as it was when opened: its reader asks the size once, at the opening. Any
// other opener sees the file as it is now.
TEST(TFileStream, UnannouncedReaderKeepsTheSizeOfTheOpening) {
    std::string path = TempPath("snapshot.bin");
    {
        TFileStream create(path, fm::Create);
        create.WriteBuffer("12345", 5);
    }
    // The reader is opened before the writer appends "678".
    TFileStream reader(path, fm::OpenRead | fm::ShareDenyNone | fm::Unannounced);
    TFileStream announced(path, fm::OpenRead | fm::ShareDenyNone);
    {
        TFileStream writer(path, fm::OpenReadWrite | fm::ShareDenyNone);
        writer.Seek(0, TSeekOrigin::soEnd);
        writer.WriteBuffer("678", 3);
    }
    // The unannounced reader keeps the five bytes of its opening, while the announced one sees 5 +
    // 3 = 8.
    EXPECT_EQ(reader.Size(), 5);
    EXPECT_EQ(announced.Size(), 8);
    char buf[5];
    reader.ReadBuffer(buf, 5);
    EXPECT_EQ(std::string(buf, 5), "12345");
    EXPECT_EQ(reader.Position(), 5);
}

// A file written before it has a name: invisible and private until published, never published over
// anything, and gone without a trace when dropped unpublished.
TEST(TFileStream, AnUnnamedFileAppearsOnlyWhenPublishedAndNeverOverAnything) {
    namespace fs = std::filesystem;
    // concat appends "-dir" to the last path element rather than adding a new one.
    const fs::path dir = fs::path(TempPath("unnamed")).concat("-dir");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string name = (dir / "journal").string();
    {
        TFileStream dropped = TFileStream::CreateUnnamed(name);
        dropped.WriteBuffer("half", 4);
    }
    // Dropping an unnamed stream without Publish leaves no entry at all.
    EXPECT_TRUE(fs::is_empty(dir));

    TFileStream s = TFileStream::CreateUnnamed(name);
    s.WriteBuffer("header", 6);
    EXPECT_TRUE(fs::is_empty(dir));
    // Publish gives the name after six bytes were written. The file then has mode 0600 and size 6,
    // and s still holds it, so an exclusive open throws.
    s.Publish();
    struct stat st {};
    ASSERT_EQ(::lstat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
    EXPECT_EQ(st.st_size, 6);
    EXPECT_THROW(TFileStream(name, fm::OpenRead | fm::ShareExclusive), EStreamError) << "still held";

    const std::string linked = (dir / "link").string();
    const std::string target = (dir / "made-through-the-link").string();
    ASSERT_EQ(::symlink(target.c_str(), linked.c_str()), 0);
    // Both the published name and a symlink to a missing target count as taken: Publish throws
    // with EEXIST.
    for (const std::string& taken : {name, linked}) {
        TFileStream other = TFileStream::CreateUnnamed(taken);
        try {
            other.Publish();
            ADD_FAILURE() << "published over " << taken;
        } catch (const EStreamError& e) {
            EXPECT_EQ(e.OsError(), EEXIST) << taken;
        }
    }
    // The link was not followed, so nothing was created at its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    fs::remove_all(dir);
}
