// The flush batch on its own: files put in place only once flushed, with or without the flusher thread, the
// fault plan of the thread that made the batch applying to the flusher too.
#include "platform/FlushBatch.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "FaultInjection.h"
#include "TestDir.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// Returns the whole file as bytes. A file that cannot be opened reads as an empty string.
std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// FailingFlush and SyncFails choose the plan. Background chooses whether a flusher thread runs.
struct TBatchCase {
    const char* Label;
    bool Background;
    int Files;
    int FailingFlush;  // 1-based over the batch; 0: none
    bool SyncFails;    // every synchronisation of the file system fails
};

class FlushBatch : public ::testing::TestWithParam<TBatchCase> {};

TEST_P(FlushBatch, PlacesEachFileOnceFlushedAndReportsTheOneThatWasNot) {
    const TBatchCase& c = GetParam();
    TTestDir dir;
    const TDirectoryHandle handle = TDirectoryHandle::Open(dir.Path());
    ASSERT_TRUE(handle.Valid());
    // f0 exists before the batch with other contents. When its flush fails, the test can see that
    // the old file is left in place.
    std::ofstream(dir / "f0", std::ios::binary) << "old";
    TFaultPlan plan = c.FailingFlush > 0 ? TFaultPlan::FailCall(TFileOp::foFlush, uint64_t(c.FailingFlush))
                                         : TFaultPlan::CountOnly();
    // This adds a lasting fault of another kind on top of the flush fault. The expected results do
    // not change, so a failing synchronisation must not mark other files as failed.
    if (c.SyncFails) plan.AlwaysFail(TFileOp::foSyncFileSystem);
    std::vector<std::string> failed;
    {
        TFaultScope scope(plan);
        TFlushBatch batch(c.Background);
        for (int i = 0; i < c.Files; ++i) {
            const std::string name = "f" + std::to_string(i);
            auto file = std::make_unique<TPendingFile>(handle, name, name);
            file->Stream().WriteBuffer(name.data(), name.size());
            file->Prepare(0, std::nullopt, 022);
            ASSERT_TRUE(batch.Add(file, name.size(), name));
            // At indices 0, 50, 100 and 150, whatever is flushed so far is placed early, mixing
            // early placement with the final Complete. Failures reported here are collected too.
            if (i % 50 == 0) {
                std::vector<std::string> early = batch.PlaceFlushed();
                failed.insert(failed.end(), early.begin(), early.end());
            }
        }
        std::vector<std::string> rest = batch.Complete();
        failed.insert(failed.end(), rest.begin(), rest.end());
        EXPECT_TRUE(batch.Empty());
    }
    // Each file is flushed exactly once, the failing one included, so 200 files give 200 flush
    // calls.
    EXPECT_EQ(plan.Calls(TFileOp::foFlush), uint64_t(c.Files));
    if (c.FailingFlush > 0) {
        ASSERT_EQ(failed.size(), 1u);
        // FailingFlush counts from 1 and file names count from 0, so flush 170 belongs to f169.
        // This expects flushes in the order the files were added.
        EXPECT_EQ(failed[0], "f" + std::to_string(c.FailingFlush - 1));
    } else {
        EXPECT_TRUE(failed.empty());
    }
    for (int i = 0; i < c.Files; ++i) {
        const std::string name = "f" + std::to_string(i);
        // An unflushed file is not placed. f0 keeps "old", and any other name reads as empty
        // because it never appeared.
        if (i + 1 == c.FailingFlush) EXPECT_EQ(Contents(dir / name), i == 0 ? "old" : "") << name;
        else EXPECT_EQ(Contents(dir / name), name);
    }
    // Once the batch completes, no entry whose name starts with ".DZ" remains in the directory.
    for (auto& e : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(e.path().filename().string().rfind(".DZ", 0), 0u) << e.path();
}

// Each case runs in the caller or in the background and fails no flush, the first, a late one, or
// one while every synchronisation also fails. One case has only 3 files. The label names each
// instance.
INSTANTIATE_TEST_SUITE_P(Cases, FlushBatch,
                         ::testing::Values(TBatchCase{"inTheCaller", false, 200, 0, false},
                                           TBatchCase{"inTheBackground", true, 200, 0, false},
                                           TBatchCase{"failingFirstInTheCaller", false, 200, 1, false},
                                           TBatchCase{"failingFirstInTheBackground", true, 200, 1, false},
                                           TBatchCase{"failingLateInTheBackground", true, 200, 170, false},
                                           TBatchCase{"failingWithoutSyncInTheBackground", true, 200, 99, true},
                                           TBatchCase{"fewInTheBackground", true, 3, 2, false}),
                         [](const auto& info) { return std::string(info.param.Label); });

}  // namespace
