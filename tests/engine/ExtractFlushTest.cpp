// Extracted files are flushed in batches: a flush that fails is reported as a failure of its item, the file
// is not put in place (an older copy of it survives), and every other file is complete.
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>

#include <gtest/gtest.h>

#include "engine/ExtractTestSupport.h"
#include "platform/FlushBatch.h"
#include "platform/FaultInjection.h"
#include "platform/Files.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

std::string NameOf(int i) { return "d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt"; }
std::string TextOf(int i) { return "content of file " + std::to_string(i) + std::string(size_t(i % 7) * 100, 'x'); }

std::vector<TTestItem> Items(int count) {
    std::vector<TTestItem> items;
    for (int i = 0; i < count; ++i) {
        TTestItem item;
        item.Name = NameOf(i);
        item.Data = TextOf(i);
        items.push_back(item);
    }
    return items;
}

struct TFlushCase {
    const char* Label;
    int Files;             // 0: two batches and a few files more
    int64_t FailingFlush;  // 1-based, counted over the whole run; 0: the middle one; negative: from the end
    bool Lasting;
    bool OldCopies;        // the target holds an older copy of every file
    bool SyncFails;        // every synchronisation of the file system fails too, so each file is flushed alone
};

void PrintTo(const TFlushCase& c, std::ostream* os) { *os << c.Label; }

// A low limit on open files makes the batches small (each waiting file holds a descriptor), so that a test
// sees several of them without thousands of files.
class TOpenFileLimit {
public:
    explicit TOpenFileLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min(soft, m_saved.rlim_cur);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~TOpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }

private:
    rlimit m_saved{};
};

class ExtractFlush : public ExtractionTest, public ::testing::WithParamInterface<TFlushCase> {};

TEST_P(ExtractFlush, AFailedFlushFailsItsItemOnly) {
    const TFlushCase& c = GetParam();
    TOpenFileLimit limit(400);
    const int batch = int(TFlushBatch().MaxFiles());
    ASSERT_LT(batch, 200);
    const int files = c.Files > 0 ? c.Files : 2 * batch + 9;
    const int failing = c.FailingFlush > 0 ? int(c.FailingFlush) : c.FailingFlush == 0 ? files / 2 : files + int(c.FailingFlush);

    Open(Items(files));
    if (c.OldCopies) {
        for (int i = 0; i < files; ++i) {
            ForceDirectories(out + "/d" + std::to_string(i % 3));
            std::ofstream(out + "/" + NameOf(i), std::ios::binary) << "old " << i;
        }
        engine.Options().SetOverwriteMode(omAlways);
    }
    TFaultPlan plan = TFaultPlan::FailCall(TFileOp::foFlush, uint64_t(failing), c.Lasting);
    if (c.SyncFails) plan.AlwaysFail(TFileOp::foSyncFileSystem);
    {
        TFaultScope scope(plan);
        engine.ExtractFiles();
    }
    ASSERT_TRUE(plan.Faulted());
    // Every file is flushed, whether it comes before or after the failing one.
    EXPECT_EQ(plan.Calls(TFileOp::foFlush), uint64_t(files));

    const int failedCount = c.Lasting ? files - failing + 1 : 1;
    ASSERT_EQ(failures.size(), size_t(failedCount));
    for (const TReportedFailure& f : failures) EXPECT_EQ(f.NativeError, 19) << f.FileName;
    for (int i = 0; i < files; ++i) {
        const std::string path = out + "/" + NameOf(i);
        const bool failed = i + 1 >= failing && (c.Lasting || i + 1 == failing);
        if (!failed) EXPECT_EQ(ReadAll(path), TextOf(i)) << path;
        else if (c.OldCopies) EXPECT_EQ(ReadAll(path), "old " + std::to_string(i)) << path;
        else EXPECT_FALSE(FileExists(path)) << path;
    }
    // No temporary is left behind.
    for (auto& e : std::filesystem::recursive_directory_iterator(out))
        EXPECT_NE(e.path().filename().string().rfind(".DZ", 0), 0u) << e.path();
}

// The failure in the first, the middle or the last batch, alone or lasting; with and without the one
// synchronisation of the file system.
INSTANTIATE_TEST_SUITE_P(Cases, ExtractFlush,
                         ::testing::Values(TFlushCase{"first", 5, 1, false, false, false},
                                           TFlushCase{"last", 5, 5, false, true, false},
                                           TFlushCase{"middleReplacing", 5, 3, false, true, false},
                                           TFlushCase{"lastingNew", 5, 2, true, false, false},
                                           TFlushCase{"secondBatch", 0, 0, false, false, false},
                                           TFlushCase{"lastBatchLasting", 0, -3, true, true, false},
                                           TFlushCase{"syncFailsFirst", 0, 1, false, false, true},
                                           TFlushCase{"syncFailsSecondBatch", 0, 0, false, true, true},
                                           TFlushCase{"syncFailsLastBatchLasting", 0, -3, true, false, true}),
                         [](const auto& info) { return std::string(info.param.Label); });

// A batch completes with one synchronisation of the file system for the data and one for the new names; when
// that synchronisation fails, each file and each directory are flushed on their own, and nothing is lost.
TEST_F(ExtractionTest, AFailedFileSystemSyncFallsBackToFlushingEachFile) {
    const int files = int(TFlushBatch::kFewFiles) + 4;
    Open(Items(files));
    TFaultPlan plan = TFaultPlan::FailCall(TFileOp::foSyncFileSystem, 1, true);
    {
        TFaultScope scope(plan);
        engine.ExtractFiles();
    }
    EXPECT_TRUE(plan.Faulted());
    EXPECT_EQ(plan.Calls(TFileOp::foFlush), uint64_t(files));
    EXPECT_TRUE(failures.empty());
    for (int i = 0; i < files; ++i) EXPECT_EQ(ReadAll(out + "/" + NameOf(i)), TextOf(i));
}

// A failed synchronisation may have found a failure of a file written after it began (the flusher works while
// the next files are written): no later synchronisation is trusted, every file not yet confirmed is flushed on
// its own, and nothing is lost.
TEST_F(ExtractionTest, AfterAFailedSynchronisationEveryLaterFileIsFlushedAlone) {
    TOpenFileLimit limit(400);
    const int files = 150;
    Open(Items(files));
    TFaultPlan plan = TFaultPlan::FailCall(TFileOp::foSyncFileSystem, 1, false);
    {
        TFaultScope scope(plan);
        engine.ExtractFiles();
    }
    EXPECT_TRUE(plan.Faulted());
    EXPECT_EQ(plan.Calls(TFileOp::foSyncFileSystem), 1u);
    EXPECT_EQ(plan.Calls(TFileOp::foFlush), uint64_t(files));
    EXPECT_TRUE(failures.empty());
    for (int i = 0; i < files; ++i) EXPECT_EQ(ReadAll(out + "/" + NameOf(i)), TextOf(i));
}

// A file whose name comes again later in the archive is in place before the later one meets it, although the
// flusher may be placing the files before it at that moment: the later copy replaces it, as without flushing.
TEST_F(ExtractionTest, ANameThatComesAgainMeetsTheFileBeforeIt) {
    const int files = 150;
    std::vector<TTestItem> items = Items(files);
    for (int i = files / 3; i < files; i += 7) {
        TTestItem again;
        again.Name = NameOf(i - files / 3);
        again.Data = "again " + std::to_string(i);
        items.push_back(again);
    }
    Open(items);
    engine.Options().SetOverwriteMode(omAlways);
    engine.ExtractFiles();
    EXPECT_TRUE(failures.empty());
    for (int i = 0; i < files; ++i) {
        const int later = i + files / 3;
        const bool replaced = later < files && (later - files / 3) % 7 == 0;
        EXPECT_EQ(ReadAll(out + "/" + NameOf(i)), replaced ? "again " + std::to_string(later) : TextOf(i)) << i;
    }
}

// A few files are flushed one by one: no synchronisation of the whole file system waits for other programs.
TEST_F(ExtractionTest, AFewFilesAreFlushedOneByOne) {
    const int files = int(TFlushBatch::kFewFiles) - 1;
    Open(Items(files));
    TFaultPlan plan = TFaultPlan::CountOnly();
    {
        TFaultScope scope(plan);
        engine.ExtractFiles();
    }
    EXPECT_EQ(plan.Calls(TFileOp::foSyncFileSystem), 0u);
    EXPECT_EQ(plan.Calls(TFileOp::foFlush), uint64_t(files));
    EXPECT_TRUE(failures.empty());
    for (int i = 0; i < files; ++i) EXPECT_EQ(ReadAll(out + "/" + NameOf(i)), TextOf(i));
}

TEST_F(ExtractionTest, WithoutFlushingNoFileIsFlushed) {
    Open(Items(4));
    engine.Options().SetFlushBuffers(false);
    TFaultPlan plan = TFaultPlan::FailCall(TFileOp::foFlush, 1, true);
    {
        TFaultScope scope(plan);
        engine.ExtractFiles();
    }
    EXPECT_EQ(plan.Calls(TFileOp::foFlush), 0u);
    EXPECT_TRUE(failures.empty());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadAll(out + "/" + NameOf(i)), TextOf(i));
}

}  // namespace
