// Extracted files are flushed in batches: a flush that fails is reported as a failure of its item, the file
// is not put in place (an older copy of it survives), and every other file is complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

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
    int Files;
    uint64_t FailingFlush;  // 1-based, counted over the whole run
    bool Lasting;
    bool OldCopies;  // the target holds an older copy of every file
};

void PrintTo(const TFlushCase& c, std::ostream* os) { *os << c.Label; }

class ExtractFlush : public ExtractionTest, public ::testing::WithParamInterface<TFlushCase> {};

TEST_P(ExtractFlush, AFailedFlushFailsItsItemOnly) {
    const TFlushCase& c = GetParam();
    Open(Items(c.Files));
    if (c.OldCopies) {
        for (int i = 0; i < c.Files; ++i) {
            ForceDirectories(out + "/d" + std::to_string(i % 3));
            std::ofstream(out + "/" + NameOf(i), std::ios::binary) << "old " << i;
        }
        engine.Options().SetOverwriteMode(omAlways);
    }
    TFaultPlan plan = TFaultPlan::FailCall(TFileOp::foFlush, c.FailingFlush, c.Lasting);
    {
        TFaultScope scope(plan);
        engine.ExtractFiles();
    }
    ASSERT_TRUE(plan.Faulted());
    // Every file is flushed, whether it comes before or after the failing one.
    EXPECT_EQ(plan.Calls(TFileOp::foFlush), uint64_t(c.Files));

    const int failedCount = c.Lasting ? c.Files - int(c.FailingFlush) + 1 : 1;
    ASSERT_EQ(failures.size(), size_t(failedCount));
    for (const TReportedFailure& f : failures) EXPECT_EQ(f.NativeError, 19) << f.FileName;
    for (int i = 0; i < c.Files; ++i) {
        const std::string path = out + "/" + NameOf(i);
        const bool failed = i + 1 >= int(c.FailingFlush) && (c.Lasting || i + 1 == int(c.FailingFlush));
        if (!failed) EXPECT_EQ(ReadAll(path), TextOf(i)) << path;
        else if (c.OldCopies) EXPECT_EQ(ReadAll(path), "old " + std::to_string(i)) << path;
        else EXPECT_FALSE(FileExists(path)) << path;
    }
    // No temporary is left behind.
    for (auto& e : std::filesystem::recursive_directory_iterator(out))
        EXPECT_NE(e.path().filename().string().rfind(".DZ", 0), 0u) << e.path();
}

// Batches of TFlushBatch::kMaxFiles: the failure in the first, the middle or the last batch, alone or lasting.
const int kMany = int(TFlushBatch::kMaxFiles) * 2 + 9;
INSTANTIATE_TEST_SUITE_P(Cases, ExtractFlush,
                         ::testing::Values(TFlushCase{"first", 5, 1, false, false},
                                           TFlushCase{"last", 5, 5, false, true},
                                           TFlushCase{"middleReplacing", 5, 3, false, true},
                                           TFlushCase{"lastingNew", 5, 2, true, false},
                                           TFlushCase{"secondBatch", kMany, uint64_t(kMany) / 2, false, false},
                                           TFlushCase{"lastBatchLasting", kMany, uint64_t(kMany) - 3, true, true}),
                         [](const auto& info) { return std::string(info.param.Label); });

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
