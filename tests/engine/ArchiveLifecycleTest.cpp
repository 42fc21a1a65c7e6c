/*
 * Drives TDidoZovuvora through the life of an archive file. The tests create a missing file on
 * first open, put a self-extractor stub in front, raise specific native errors when opening fails,
 * replace a file in create mode, and open an archive that another engine already holds. They also
 * switch between an in-memory archive and a file, and close after a commit that throws. Each test
 * works in its own TTestDir and reads the resulting bytes or the engine state back.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "format/ArchiveFixtures.h"
#include "platform/Files.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// Returns the native error code of the EDZVException that the call raises, or -1 when it raises
// nothing. A failing open therefore never looks like success.
int NativeErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EDZVException& e) {
        return e.NativeError();
    }
    return -1;
}

}  // namespace

TEST(ArchiveLifecycle, MissingFileIsCreatedAndClosingWritesTheEmptyEndRecord) {
    TTestDir dir;
    TDidoZovuvora engine;
    engine.SetFileName(dir / "new.kvx");
    int opened = 0;
    // AfterOpen runs once for each successful open. It receives the engine itself, which is
    // already active at that point.
    engine.AfterOpen = [&](TBaseArchiver& sender) {
        EXPECT_EQ(&sender, &engine);
        EXPECT_TRUE(sender.Active());
        ++opened;
    };
    engine.OpenArchive();
    EXPECT_TRUE(engine.Active());
    // A file that did not exist is opened with mode 0xFFFF, the same value that the create-mode
    // test passes to replace a file.
    EXPECT_EQ(engine.OpenMode(), 0xFFFF);
    EXPECT_EQ(opened, 1);
    engine.CloseArchive();
    EXPECT_FALSE(engine.Active());
    // Closing releases the directory manager.
    EXPECT_EQ(engine.DirManager(), nullptr);
    // An empty archive on disk is 22 bytes: these 4 fixed bytes followed by 18 zero bytes.
    EXPECT_EQ(ReadAll(dir / "new.kvx"), std::string("\x41\x41\x05\x06", 4) + std::string(18, '\0'));

    engine.OpenArchive();  // reopens the existing, empty archive
    // Reopening the existing file gives mode 0x22. Its low two bits are set, so the lock tests
    // count this mode as writable.
    EXPECT_EQ(engine.OpenMode(), 0x22);
    EXPECT_EQ(engine.DirManager()->Directory().Count(), 0);
    EXPECT_EQ(engine.ArchiveComment(), "");
    EXPECT_EQ(opened, 2);
}

TEST(ArchiveLifecycle, SfxStubComesFirstAndTheDirectoryStartsBehindIt) {
    TTestDir dir;
    // The stub is 1000 bytes long: "MZ" plus 998 filler bytes.
    std::string stub = "MZ" + std::string(998, 's');
    TDidoZovuvora engine;
    engine.SetSFXStub(dir.Write("stub.exe", stub));
    engine.SetFileName(dir / "sfx.kvx");
    engine.OpenArchive();
    engine.CloseArchive();
    std::string bytes = ReadAll(dir / "sfx.kvx");
    // The file is the 1000-byte stub plus the 22-byte empty archive.
    ASSERT_EQ(bytes.size(), 1022u);
    EXPECT_EQ(bytes.substr(0, 1000), stub);
    // The 32-bit little-endian field at byte 16 of the trailing record holds 1000, so the
    // directory position is counted from the start of the file, just past the stub.
    EXPECT_EQ(LoadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 1000 + 16), 1000u);

    TDidoZovuvora reader;
    reader.SetFileName(dir / "sfx.kvx");
    reader.OpenArchive();
    EXPECT_EQ(reader.DirManager()->Directory().Count(), 0);
    EXPECT_EQ(reader.DirManager()->StubOffset(), 1000);
}

TEST(ArchiveLifecycle, OpeningChecksRaiseTheirNativeErrors) {
    TTestDir dir;
    TDidoZovuvora engine;
    // A name that ends in a slash fails with error 9 under the default mode and with error 10
    // under mode 2.
    engine.SetFileName(dir.Path() + "/");
    EXPECT_EQ(NativeErrorOf([&] { engine.OpenArchive(); }), 9);
    EXPECT_EQ(NativeErrorOf([&] { engine.OpenArchive(2); }), 10);

    std::string missing = dir / "missing.kvx";
    engine.SetFileName(missing);
    try {
        engine.OpenArchive(2);
        ADD_FAILURE();
    } catch (const EDZVException& e) {
        EXPECT_EQ(e.NativeError(), 12);
        EXPECT_EQ(std::string(e.what()), missing + ": File \"" + missing + "\" not found - Native error: 00012");
    }
    // Opening with mode 2 never creates the missing file.
    EXPECT_FALSE(FileExists(missing));

    engine.SetFileName(dir.Write("exists.kvx", "x"));
    engine.SetInMemory(true);
    // An existing file combined with in-memory mode and open mode 2 gives error 28, and the engine
    // stays closed.
    EXPECT_EQ(NativeErrorOf([&] { engine.OpenArchive(2); }), 28);
    EXPECT_FALSE(engine.Active());
}

TEST(ArchiveLifecycle, CreateModeReplacesAnExistingFile) {
    TTestDir dir;
    TDidoZovuvora engine;
    engine.SetFileName(dir.Write("old.kvx", std::string(5000, 'o')));
    engine.OpenArchive(0xFFFF);
    engine.CloseArchive();
    // Create mode cuts the 5000-byte file down to the 22-byte empty archive.
    EXPECT_EQ(FileSize(dir / "old.kvx"), 22);
}

TEST(ArchiveLifecycle, AFileWithoutArchiveStructureFailsAndLeavesTheEngineClosed) {
    TTestDir dir;
    TDidoZovuvora engine;
    engine.SetFileName(dir.Write("junk.kvx", "this is not an archive"));
    // Text with no archive structure gives error 35, and every piece of open state is dropped.
    EXPECT_EQ(NativeErrorOf([&] { engine.OpenArchive(); }), 35);
    EXPECT_FALSE(engine.Active());
    EXPECT_EQ(engine.DirManager(), nullptr);
    EXPECT_EQ(engine.ArchiveStream(), nullptr);
}

TEST(ArchiveLifecycle, ArchiveOpenInASecondEngineIsReadOnlyThere) {
    TTestDir dir;
    std::string name = dir / "shared.kvx";
    {
        TDidoZovuvora creator;
        creator.SetFileName(name);
        creator.OpenArchive();
    }
    TDidoZovuvora first;
    first.SetFileName(name);
    first.OpenArchive();
    EXPECT_EQ(first.OpenMode(), 0x22);

    TDidoZovuvora second;
    second.SetFileName(name);
    second.OpenArchive();
    EXPECT_TRUE(second.Active());
    // The second opener still becomes active, but with mode 0x40, which has none of the low two
    // bits set. Any update attempt then fails with error 32 and leaves UpdateCount at 0.
    EXPECT_EQ(second.OpenMode(), 0x40);
    try {
        second.BeginUpdate();
        ADD_FAILURE();
    } catch (const EDZVException& e) {
        EXPECT_EQ(e.NativeError(), 32);
        EXPECT_EQ(std::string(e.what()), name + ": File is open in read-only mode - Native error: 00032");
    }
    EXPECT_EQ(second.UpdateCount(), 0);
    first.BeginUpdate();
    EXPECT_EQ(first.UpdateCount(), 1);
}

TEST(ArchiveLifecycle, ActiveOpensAndCloses) {
    TTestDir dir;
    TDidoZovuvora engine;
    engine.SetFileName(dir / "a.kvx");
    engine.SetActive(true);
    EXPECT_TRUE(engine.Active());
    // A second SetActive(true) on an open engine has no effect.
    engine.SetActive(true);  // already open: nothing happens
    engine.SetActive(false);
    EXPECT_FALSE(engine.Active());
    EXPECT_TRUE(FileExists(dir / "a.kvx"));
}

TEST(ArchiveLifecycle, InMemoryArchiveIsWrittenToTheFileWhenSwitchedOff) {
    TTestDir dir;
    TDidoZovuvora engine;
    engine.SetInMemory(true);
    engine.OpenArchive();
    EXPECT_TRUE(engine.Active());
    engine.SetArchiveComment("in memory");
    // Leaving in-memory mode with no FileName fails with error 29, and the engine stays in memory.
    EXPECT_EQ(NativeErrorOf([&] { engine.SetInMemory(false); }), 29);  // no FileName yet
    EXPECT_TRUE(engine.InMemory());

    std::string name = dir / "mem.kvx";
    // A link standing at the name is replaced itself, never written through.
    const std::string victim = dir.Write("victim", "victim");
    // A symlink sits at the target name and points to the six-byte victim file.
    std::filesystem::create_symlink(victim, name);
    engine.SetFileName(name);
    engine.BeginUpdate();
    EnterDirectoryItem(engine, "pending/");
    // The open update and its directory item go out to the file together with the rest of the
    // in-memory archive.
    engine.SetInMemory(false);  // the pending update is written with it
    // The link itself was replaced by a regular file, and the victim keeps its six bytes.
    EXPECT_FALSE(std::filesystem::is_symlink(name));
    EXPECT_EQ(std::filesystem::file_size(victim), 6u);
    EXPECT_FALSE(engine.InMemory());
    EXPECT_TRUE(engine.Active());
    EXPECT_EQ(engine.OpenMode(), 0x22);
    EXPECT_EQ(engine.ArchiveComment(), "in memory");
    ASSERT_EQ(engine.DirManager()->Directory().Count(), 1);
    EXPECT_EQ(engine.DirManager()->Directory().ItemPtr(0).FileName, "pending/");

    // Going back to in-memory mode starts an empty archive without a comment. The file on disk
    // keeps what was written to it.
    engine.SetInMemory(true);
    EXPECT_TRUE(engine.Active());
    EXPECT_EQ(engine.DirManager()->Directory().Count(), 0);
    EXPECT_EQ(engine.ArchiveComment(), "");
    engine.CloseArchive();
    TDidoZovuvora reader;  // the file is left as it was written
    reader.SetFileName(name);
    reader.OpenArchive();
    EXPECT_EQ(reader.ArchiveComment(), "in memory");
}

TEST(ArchiveLifecycle, SelfExtractorNamedArchiveWithZipFlavourOpens) {
    TTestDir dir;
    TMemoryStream stream;
    // 4096 filler bytes come before an archive that WriteArchive writes with a false flag. The
    // name ends in an upper-case .EXE.
    std::vector<uint8_t> stub(4096, 0xEE);
    stream.WriteBuffer(stub.data(), stub.size());
    WriteArchive(stream, {{"readme.txt", "hello"}, {"bin/", "", kAttrDirectory}}, false, "zip comment");
    std::string name = dir.Write("setup.EXE", std::string(stream.Data().begin(), stream.Data().end()));
    TDidoZovuvora engine;
    engine.SetFileName(name);
    engine.OpenArchive();
    EXPECT_EQ(engine.SpanningMode(), smNone);
    // The archive opens as a non-native one with no spanning, and both items and the comment are
    // read.
    EXPECT_FALSE(engine.DirManager()->IsNativeArchive());
    EXPECT_EQ(engine.DirManager()->Directory().Count(), 2);
    EXPECT_EQ(engine.ArchiveComment(), "zip comment");
}

namespace {
class TFailingCommit : public TDidoZovuvora {
protected:
    // Runs the base commit in full and then throws error 46, so the data is written but the commit
    // still reports a failure.
    void CommitUpdate() override {
        TDidoZovuvora::CommitUpdate();
        throw EDZVException(46, FileName());
    }
};
}  // namespace

TEST(ArchiveLifecycle, CloseArchiveNeverRaises) {
    TTestDir dir;
    TFailingCommit engine;
    engine.SetFileName(dir / "c.kvx");
    engine.OpenArchive();
    engine.BeginUpdate();
    // CloseArchive swallows the commit failure, yet the engine still ends up closed with its
    // update count reset to 0.
    EXPECT_NO_THROW(engine.CloseArchive());
    EXPECT_FALSE(engine.Active());
    EXPECT_EQ(engine.UpdateCount(), 0);
}
