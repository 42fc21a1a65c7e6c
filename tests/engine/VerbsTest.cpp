// The verbs that take a request and return a result: what they did, what failed, a cancel, and the engine's
// settings left as the caller had them.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/ExtractTestSupport.h"
#include "platform/Files.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// The fixture opens a three-item archive and gives the engine a base directory, file masks and an
// overwrite mode that no request here uses. If a verb ran on those settings, its output would go
// elsewhere, select nothing or keep every file. ExpectSettingsKept shows afterwards that each verb
// left them as they were.
class VerbsTest : public ExtractionTest {
protected:
    void SetUp() override {
        ExtractionTest::SetUp();
        std::vector<TTestItem> items;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            TTestItem item;
            item.Name = name;
            item.Data = std::string("data of ") + name;
            items.push_back(item);
        }
        Open(items);
        engine.SetBaseDir("elsewhere");
        engine.SetFileMasks({"nothing"});
        engine.Options().SetOverwriteMode(omNever);
    }

    void ExpectSettingsKept() {
        EXPECT_EQ(engine.BaseDir(), "elsewhere");
        EXPECT_EQ(engine.FileMasks(), std::vector<std::string>{"nothing"});
        EXPECT_EQ(engine.Options().OverwriteMode(), omNever);
    }
};

}  // namespace

TEST_F(VerbsTest, ExtractTakesItsSelectionTargetAndOptionsFromTheRequest) {
    struct TCase {
        TItemSelection Items;
        std::vector<std::string> Expected;
    };
    // The third field of the selection receives "b.txt", and b.txt is the only item missing from
    // that case's result.
    const std::vector<TCase> cases = {
        {{{"b.txt"}, std::nullopt, {}}, {"b.txt"}},
        {{{}, std::vector<int32_t>{0, 2}, {}}, {"a.txt", "c.txt"}},
        {{{}, std::nullopt, {"b.txt"}}, {"a.txt", "c.txt"}},  // no masks, no indices: every item
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Each case gets its own target, so Tree shows only that case's output.
        const std::string target = dir / ("out" + std::to_string(i));
        TExtractRequest request;
        request.Items = cases[i].Items;
        request.TargetDir = target;
        // The request asks for omAlways while the engine holds omNever, so overwriting must come
        // from the request.
        request.Options.SetOverwriteMode(omAlways);
        const TRunResult result = engine.Extract(request);
        EXPECT_TRUE(result.Complete()) << i;
        EXPECT_EQ(result.Done, int32_t(cases[i].Expected.size())) << i;
        EXPECT_EQ(Tree(target), cases[i].Expected) << i;
        ExpectSettingsKept();
    }
}

TEST_F(VerbsTest, TestNamesTheDamagedItemAndACancelEndsTheRun) {
    // Without a failure handler, the damaged item is recorded in Failures and the run goes on
    // through all three items.
    engine.OnProcessFileFailure = nullptr;
    // Flipping the lowest bit of b.txt's stored CRC makes its check fail, which is reported as
    // BadData.
    engine.DirManager()->Directory().ItemPtr(1).Crc32 ^= 1;
    TRunResult result = engine.Test({});
    EXPECT_EQ(result.Total, 3);
    EXPECT_EQ(result.Done, 3);
    ASSERT_EQ(result.Failures.size(), 1u);
    EXPECT_EQ(result.Failures[0].Name, "b.txt");
    EXPECT_EQ(result.Failures[0].NativeError, int(TNativeError::BadData));
    EXPECT_FALSE(result.Complete());

    engine.OnFileProgress = [](TBaseArchiver&, const std::string& name, double, TDZVProcessOperation,
                               TDZVProgressPhase, bool& cancel) { cancel = name == "b.txt"; };
    result = engine.Test({});
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.Done, 1);
    ExpectSettingsKept();
}

TEST_F(VerbsTest, DeleteAndAddReportWhatTheyDid) {
    TDeleteRequest remove;
    // Index 1 is b.txt, so two items remain.
    remove.Items.Indices = std::vector<int32_t>{1};
    TRunResult result = engine.Delete(remove);
    EXPECT_TRUE(result.Complete());
    ASSERT_EQ(engine.DirManager()->Directory().Count(), 2);

    ForceDirectories(dir / "src");
    dir.Write("src/new.txt", "new");
    TAddRequest add;
    // Add takes its base directory and masks from the request, not from the engine, and only
    // new.txt matches "*.txt".
    add.BaseDir = dir / "src";
    add.Masks = {"*.txt"};
    result = engine.Add(add);
    EXPECT_TRUE(result.Complete());
    EXPECT_EQ(result.Done, 1);
    EXPECT_EQ(engine.DirManager()->Directory().Count(), 3);
    ExpectSettingsKept();

    // An entry that cannot be stored (a FIFO) is named in the result, and the rest is added.
    ASSERT_EQ(::mkfifo((dir / "src/pipe").c_str(), 0600), 0);
    dir.Write("src/more.txt", "more");
    add.Masks = {"pipe", "more.txt"};
    result = engine.Add(add);
    ASSERT_EQ(result.Failures.size(), 1u);
    // The failure is named by its full source path, not by a stored name.
    EXPECT_EQ(result.Failures[0].Name, dir / "src/pipe");
    EXPECT_EQ(result.Failures[0].NativeError, int(TNativeError::ItemLeftOut));
    EXPECT_EQ(engine.DirManager()->Directory().Count(), 4);
    EXPECT_FALSE(result.Complete());
}

TEST_F(VerbsTest, AnObserverAnswersForTheRunAndFilesKeptUnaskedAreNamed) {
    const std::string target = dir / "out";
    ForceDirectories(target);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) dir.Write(std::string("out/") + name, "old");
    TExtractRequest request;
    request.TargetDir = target;
    request.Options.SetOverwriteMode(omPrompt);

    // Nobody to ask: every existing file is kept, and the result says which.
    TRunResult result = engine.Extract(request);
    // Kept lists the stored names of files kept because nobody was asked, and any such file leaves
    // the result incomplete.
    EXPECT_EQ(result.Kept, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_FALSE(result.Complete());
    EXPECT_EQ(ReadAll(target + "/b.txt"), "old");

    // Yes to All at the first question holds for the rest of that run only.
    struct TObserver : IArchiveObserver {
        int Asked = 0;
        TOverwriteReply ConfirmOverwrite(TBaseArchiver&, const std::string&, std::string&) override {
            ++Asked;
            return TOverwriteReply::YesToAll;
        }
    };
    auto observer = std::make_shared<TObserver>();
    engine.SetObserver(observer);
    result = engine.Extract(request);
    EXPECT_TRUE(result.Complete());
    // Yes to All at the first question covers the other two files, so the observer is asked once.
    EXPECT_EQ(observer->Asked, 1);
    EXPECT_EQ(ReadAll(target + "/c.txt"), "data of c.txt");
    dir.Write("out/a.txt", "old");
    result = engine.Extract(request);
    // The new run asks again: the count rises to 2, so the earlier Yes to All ended with its run.
    EXPECT_EQ(observer->Asked, 2);

    // An assigned event field answers before the observer.
    dir.Write("out/a.txt", "old");
    engine.OnConfirmOverwrite = [](TBaseArchiver&, const std::string&, std::string&, bool& confirm) { confirm = false; };
    result = engine.Extract(request);
    // The event field refused the overwrite, so the observer was not asked. A file kept by an
    // answer is not listed in Kept.
    EXPECT_EQ(observer->Asked, 2);
    EXPECT_TRUE(result.Kept.empty());
    EXPECT_EQ(ReadAll(target + "/a.txt"), "old");
    ExpectSettingsKept();
}

TEST_F(VerbsTest, ARecordedRunTakesInItsVerbsAndTheCommit) {
    ForceDirectories(dir / "src");
    dir.Write("src/new.txt", "new");
    ASSERT_EQ(::mkfifo((dir / "src/pipe").c_str(), 0600), 0);
    TAddRequest add;
    add.BaseDir = dir / "src";
    add.Masks = {"pipe", "new.txt"};
    TRunResult inner;
    TRunResult outer;
    // outer gathers what the verbs inside report together with the commit at EndUpdate, while
    // inner holds only Add's own result, in which the commit has not yet run.
    engine.RecordRun(outer, [&] {
        engine.BeginUpdate();
        inner = engine.Add(add);
        engine.EndUpdate();
    });
    ASSERT_EQ(inner.Failures.size(), 1u);
    ASSERT_EQ(outer.Failures.size(), 1u);
    EXPECT_EQ(outer.Failures[0].Name, dir / "src/pipe");
    EXPECT_EQ(outer.Done, 1);  // the commit wrote the new item
    // The three fixture items plus new.txt; the FIFO was left out.
    EXPECT_EQ(engine.DirManager()->Directory().Count(), 4);
}
