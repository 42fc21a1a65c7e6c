/*
 * Tests deleting by mask and by index, confirmation and exclusion masks, delete calls inside an
 * outer update, the progress events of a commit that only deletes, and a handler that throws. The
 * last test checks the order of events in extraction through ProcessItems. The fixture commits
 * five data-less directory entries once, and each test compares the remaining names in order;
 * reopening the file with a separate engine shows what was written.
 */
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/WorkingDirectoryFixture.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// The entries go in the order a/, b/, keep/, c/, d/. Name lists and indexes in the tests depend on
// that order.
struct TArchiveWithDirectories {
    TArchiveWithDirectories() : name(dir / "d.kvx") {
        engine.SetFileName(name);
        engine.OpenArchive();
        engine.BeginUpdate();
        for (const char* n : {"a/", "b/", "keep/", "c/", "d/"}) EnterDirectoryItem(engine, n);
        engine.EndUpdate();
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < engine.DirManager()->Directory().Count(); ++i)
            out.push_back(engine.DirManager()->Directory().ItemPtr(i).FileName);
        return out;
    }
    TTestDir dir;
    std::string name;
    TTestEngine engine;
};

using List = std::vector<std::string>;

}  // namespace

TEST(Deleting, DeclinedItemsStayAndTheOthersLeaveTheArchive) {
    TArchiveWithDirectories a;
    List asked;
    a.engine.OnConfirmProcessFile = [&](TBaseArchiver&, const std::string& name, TDZVProcessOperation op, bool& confirm) {
        EXPECT_EQ(op, poDelete);
        asked.push_back(name);
        // Only keep/ is refused. Every other entry that is asked about is removed.
        confirm = name != "keep/";
    };
    a.engine.SetFileMasks({"*"});
    // The mask is written with a backslash yet excludes "d/", which is why d/ is never offered for
    // confirmation.
    a.engine.SetExclusionMasks({"d\\"});
    a.engine.DeleteFiles();
    EXPECT_EQ(asked, (List{"a/", "b/", "keep/", "c/"}));
    EXPECT_EQ(a.Names(), (List{"keep/", "d/"}));
    // UpdateCount is back to 0, so DeleteFiles opened and committed an update of its own.
    EXPECT_EQ(a.engine.UpdateCount(), 0);

    a.engine.CloseArchive();
    TDidoZovuvora reader;
    reader.SetFileName(a.name);
    reader.OpenArchive();
    ASSERT_EQ(reader.DirManager()->Directory().Count(), 2);
    EXPECT_EQ(reader.DirManager()->Directory().ItemPtr(0).FileName, "keep/");
    EXPECT_EQ(reader.DirManager()->Directory().ItemPtr(1).FileName, "d/");
}

TEST(Deleting, ItemsChosenByIndexLeaveTheArchiveButNotThoseExcluded) {
    TArchiveWithDirectories a;
    a.engine.SetFileMasks({});
    a.engine.SetExclusionMasks({"d\\"});
    // Indexes can come in any order. Index 4 is d/, which the exclusion mask protects, so only a/
    // and keep/ leave.
    a.engine.DeleteItems({4, 0, 2});
    EXPECT_EQ(a.Names(), (List{"b/", "c/", "d/"}));
    EXPECT_EQ(a.engine.UpdateCount(), 0);
    a.engine.CloseArchive();
    TDidoZovuvora reader;
    reader.SetFileName(a.name);
    reader.OpenArchive();
    EXPECT_EQ(reader.DirManager()->Directory().Count(), 3);
}

TEST(Deleting, InsideAnOuterUpdateTheCommitWaitsAndCancelRestores) {
    TArchiveWithDirectories a;
    const std::string before = ReadAll(a.name);
    a.engine.BeginUpdate();
    // "?/" matches the four one-letter names and leaves keep/.
    a.engine.SetFileMasks({"?/"});
    a.engine.DeleteFiles();
    EXPECT_EQ(a.Names(), (List{"keep/"}));
    EXPECT_EQ(a.engine.ProcessedCount(), 4);
    EXPECT_EQ(a.engine.TotalCount(), 4);
    // Inside the outer update the deletion changes only the working directory. The file is
    // unchanged until the outer update commits, and CancelUpdate brings all five names back.
    EXPECT_EQ(a.engine.UpdateCount(), 1);
    EXPECT_EQ(ReadAll(a.name), before);
    a.engine.CancelUpdate();
    EXPECT_EQ(a.Names(), (List{"a/", "b/", "keep/", "c/", "d/"}));
}

TEST(Deleting, ACommitThatOnlyDeletesReportsPoDeleteWithoutFileProgress) {
    TArchiveWithDirectories a;
    List events;
    a.engine.OnOverallProgress = [&](TBaseArchiver&, double p, TDZVProcessOperation op, TDZVProgressPhase phase,
                                     bool&) {
        events.push_back("overall " + std::to_string(int(p)) + " " + std::to_string(op) + " " +
                         std::to_string(phase));
    };
    a.engine.OnFileProgress = [&](TBaseArchiver&, const std::string& name, double, TDZVProcessOperation,
                                  TDZVProgressPhase, bool&) { events.push_back("file " + name); };
    a.engine.SetFileMasks({"b/", "c/"});
    a.engine.DeleteFiles();
    // There is one overall event at 0 and one at 100, and no file events at all.
    EXPECT_EQ(events, (List{"overall 0 2 0", "overall 100 2 2"}));
    EXPECT_EQ(a.Names(), (List{"a/", "keep/", "d/"}));
}

TEST(Deleting, AHandlerThatRaisesCancelsTheUpdateAndPreconditionsRaise) {
    TArchiveWithDirectories a;
    a.engine.SetFileMasks({"*"});
    a.engine.OnConfirmProcessFile = [](TBaseArchiver&, const std::string& name, TDZVProcessOperation, bool& confirm) {
        // The exception thrown for c/ comes out of DeleteFiles. The update is cancelled, so
        // UpdateCount returns to 0 and none of the entries asked before c/ are removed.
        if (name == "c/") throw std::runtime_error("stop");
        confirm = true;
    };
    EXPECT_THROW(a.engine.DeleteFiles(), std::runtime_error);
    EXPECT_EQ(a.engine.UpdateCount(), 0);
    EXPECT_EQ(a.Names(), (List{"a/", "b/", "keep/", "c/", "d/"}));

    a.engine.CloseArchive();
    // With the archive closed, DeleteFiles raises an EDZVException with native code 13.
    try {
        a.engine.DeleteFiles();
        ADD_FAILURE();
    } catch (const EDZVException& e) {
        EXPECT_EQ(e.NativeError(), 13);
    }
}

// Setting cancel at b/'s start ends the walk at once: b/ gets no end event, c/ is never offered,
// only one of the three marked items counts as processed, and the overall end event is still
// raised.
TEST(ProcessItems, ExtractionRaisesItsEventsInOrderAndACancelEndsTheWalk) {
    TArchiveWithDirectories a;
    TTestDir target;
    a.engine.SetBaseDir(target.Path());
    a.engine.SetFileMasks({"a/", "b/", "c/"});
    List events;
    a.engine.OnOverallProgress = [&](TBaseArchiver&, double p, TDZVProcessOperation op, TDZVProgressPhase phase,
                                     bool&) {
        // Process-phase events are left out so that the list holds only start and end.
        if (phase != ppProcess) events.push_back("overall " + std::to_string(int(p)) + " " + std::to_string(op));
    };
    a.engine.OnConfirmProcessFile = [&](TBaseArchiver&, const std::string& name, TDZVProcessOperation, bool& confirm) {
        events.push_back("confirm " + name);
        confirm = true;
    };
    a.engine.OnFileProgress = [&](TBaseArchiver&, const std::string& name, double p, TDZVProcessOperation,
                                  TDZVProgressPhase phase, bool& cancel) {
        if (phase == ppProcess) return;
        events.push_back("file " + name + " " + std::to_string(int(p)));
        cancel = name == "b/" && phase == ppStart;
    };
    a.engine.MarkItemsByMasks();
    a.engine.ProcessItems(poExtract);
    EXPECT_EQ(events, (List{"overall 0 4", "confirm a/", "file a/ 0", "file a/ 100", "confirm b/", "file b/ 0",
                            "overall 100 4"}));
    EXPECT_EQ(a.engine.ProcessedCount(), 1);
    EXPECT_EQ(a.engine.TotalCount(), 3);
}
