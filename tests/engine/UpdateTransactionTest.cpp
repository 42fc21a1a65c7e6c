/*
 * Tests the update transaction of TDidoZovuvora: nested BeginUpdate/EndUpdate pairs, CancelUpdate,
 * and when the archive comment is written. TOpenArchive creates an empty archive with one engine
 * and opens it with another. The tests compare the file's bytes through ReadAll to see when
 * writing happens, and they reopen the file with a fresh engine to see what was committed.
 */
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// An existing, empty archive opened for writing.
struct TOpenArchive {
    TOpenArchive() : name(dir / "u.kvx") {
        {
            TDidoZovuvora creator;
            creator.SetFileName(name);
            creator.OpenArchive();
        }
        engine.SetFileName(name);
        engine.OpenArchive();
    }
    // dir must stay declared before name, because name's initializer reads dir and members are
    // built in declaration order.
    TTestDir dir;
    std::string name;
    TDidoZovuvora engine;
};

}  // namespace

TEST(UpdateTransaction, NestedPairsWriteOnceAtTheOuterEndUpdate) {
    TOpenArchive a;
    std::string before = ReadAll(a.name);
    a.engine.BeginUpdate();
    a.engine.BeginUpdate();
    EXPECT_EQ(a.engine.UpdateCount(), 2);
    EnterDirectoryItem(a.engine, "one/");
    a.engine.SetArchiveComment("inside");
    a.engine.EndUpdate();
    // The inner EndUpdate leaves the file byte for byte as it was.
    EXPECT_EQ(ReadAll(a.name), before);
    EnterDirectoryItem(a.engine, "two/");
    a.engine.EndUpdate();
    EXPECT_EQ(a.engine.UpdateCount(), 0);
    a.engine.EndUpdate();  // unbalanced: nothing happens
    EXPECT_EQ(a.engine.UpdateCount(), 0);

    a.engine.CloseArchive();
    TDidoZovuvora reader;
    reader.SetFileName(a.name);
    reader.OpenArchive();
    // Both directory items were committed by the one outer EndUpdate, two/ second, even though it
    // was entered after the inner pair had closed.
    ASSERT_EQ(reader.DirManager()->Directory().Count(), 2);
    EXPECT_EQ(reader.DirManager()->Directory().ItemPtr(1).FileName, "two/");
    EXPECT_EQ(reader.ArchiveComment(), "inside");
}

TEST(UpdateTransaction, CancelUpdateRestoresTheDirectoryAndWritesNothing) {
    TOpenArchive a;
    a.engine.BeginUpdate();
    EnterDirectoryItem(a.engine, "kept/");
    a.engine.EndUpdate();
    std::string before = ReadAll(a.name);

    a.engine.BeginUpdate();
    // An item already in the archive when BeginUpdate snapshots the directory is not marked new.
    EXPECT_FALSE(a.engine.DirManager()->Directory().ItemPtr(0).IsNew);
    EnterDirectoryItem(a.engine, "dropped/");
    a.engine.DirManager()->Directory().ItemPtr(0).FileName = "renamed/";
    // CancelUpdate drops the added item, undoes the in-place rename and brings the count to 0, so
    // the EndUpdate that follows has nothing to write.
    a.engine.CancelUpdate();
    EXPECT_EQ(a.engine.UpdateCount(), 0);
    a.engine.EndUpdate();
    EXPECT_EQ(ReadAll(a.name), before);
    ASSERT_EQ(a.engine.DirManager()->Directory().Count(), 1);
    EXPECT_EQ(a.engine.DirManager()->Directory().ItemPtr(0).FileName, "kept/");
}

TEST(UpdateTransaction, BeginUpdateOpensAClosedArchiveAndSnapshotsTheDirectory) {
    TOpenArchive a;
    a.engine.CloseArchive();
    a.engine.BeginUpdate();
    EXPECT_TRUE(a.engine.Active());
    // BeginUpdate opened the closed archive and snapshotted its directory, which was still empty.
    EXPECT_EQ(a.engine.DirManager()->Snapshot().Count(), 0);
    EnterDirectoryItem(a.engine, "x/");
    a.engine.BeginUpdate();  // nested: no new snapshot
    // The snapshot still holds no items although x/ has been entered, so the nested BeginUpdate
    // took no new one.
    EXPECT_EQ(a.engine.DirManager()->Snapshot().Count(), 0);
    EXPECT_TRUE(a.engine.DirManager()->Directory().ItemPtr(0).IsNew);
}

TEST(UpdateTransaction, CommentOutsideAnUpdateIsWrittenAtOnceInsideAtTheOuterEndUpdate) {
    TOpenArchive a;
    a.engine.SetArchiveComment("now");
    // In this archive the comment is everything from offset 22 onward, so the tail shows what was
    // last written.
    EXPECT_EQ(ReadAll(a.name).substr(22), "now");

    a.engine.BeginUpdate();
    a.engine.SetArchiveComment("later");
    EXPECT_EQ(ReadAll(a.name).substr(22), "now");
    EXPECT_EQ(a.engine.ArchiveComment(), "later");
    a.engine.EndUpdate();
    EXPECT_EQ(ReadAll(a.name).substr(22), "later");

    a.engine.CloseArchive();
    // A closed archive reads as having no comment, and setting one throws EDZVException with
    // native error 13 and a message that starts with the file name.
    EXPECT_EQ(a.engine.ArchiveComment(), "");
    try {
        a.engine.SetArchiveComment("closed");
        // Reached only when no exception was thrown.
        ADD_FAILURE();
    } catch (const EDZVException& e) {
        EXPECT_EQ(e.NativeError(), 13);
        EXPECT_EQ(std::string(e.what()), a.name + ": Archive is not open - Native error: 00013");
    }
}
