/*
 * Checks the fault plans against real file streams in a test directory. Each test builds a plan,
 * installs it with a TFaultScope and then calls stream or file functions. A failed write shows as
 * a short count from Write or as an EStreamError from WriteBuffer. A failed flush or truncate
 * throws, and a failed rename returns false.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/FaultInjection.h"
#include "platform/FileStream.h"
#include "platform/Files.h"
#include "platform/Stream.h"
#include "platform/TestDir.h"

using namespace sorvel;
using namespace sorvel::test;

TEST(FaultInjection, TheNthWriteCallWritesNothingAndOnlyThatOne) {
    TTestDir dir;
    TFileStream f(dir / "a", fm::Create);
    TFaultPlan plan = TFaultPlan::FailWriteCall(2);
    TFaultScope scope(plan);
    EXPECT_EQ(f.Write("abc", 3), 3u);
    // The second write call is admitted nothing, so WriteBuffer, which needs every byte, throws.
    // The fault is one-shot, so the third call writes in full.
    EXPECT_THROW(f.WriteBuffer("def", 3), EStreamError);
    EXPECT_TRUE(plan.Faulted());
    EXPECT_EQ(f.Write("gh", 2), 2u);
    // 3 bytes from the first call plus 2 from the third make 5.
    EXPECT_EQ(f.Size(), 5);
}

TEST(FaultInjection, AFullDiskCutsTheWriteThatCrossesTheLimitAndEveryLaterOne) {
    TTestDir dir;
    TFileStream f(dir / "a", fm::Create);
    TFaultPlan plan = TFaultPlan::FailAfterBytes(5, /*lasting=*/true);
    TFaultScope scope(plan);
    EXPECT_EQ(f.Write("abcd", 4), 4u);
    // 4 bytes are already through and 4 more would make 8, past the limit of 5. AdmitWrite lets 5
    // - 4 = 1 through and records a lasting write fault.
    EXPECT_EQ(f.Write("efgh", 4), 1u);
    // Once a lasting write fault is recorded, every later write is admitted 0 bytes.
    EXPECT_EQ(f.Write("ij", 2), 0u);
    EXPECT_EQ(f.Size(), 5);
}

TEST(FaultInjection, FlushTruncateAndRenameFailOnTheirNthCall) {
    TTestDir dir;
    TFileStream f(dir / "a", fm::Create);
    f.WriteBuffer("abcdef", 6);
    {
        TFaultPlan plan = TFaultPlan::FailCall(TFileOp::foFlush, 2);
        TFaultScope scope(plan);
        EXPECT_NO_THROW(f.Flush());
        EXPECT_THROW(f.Flush(), EStreamError);
        // Flush calls are counted per kind, and the fault was not lasting, so the third flush
        // succeeds.
        EXPECT_NO_THROW(f.Flush());
    }
    {
        TFaultPlan plan = TFaultPlan::FailCall(TFileOp::foSetSize, 1);
        TFaultScope scope(plan);
        // The first truncation fails and leaves all 6 bytes written before it.
        EXPECT_THROW(f.SetSize(2), EStreamError);
        EXPECT_EQ(f.Size(), 6);
    }
    const std::string other = dir.Write("b", "x");
    {
        TFaultPlan plan = TFaultPlan::FailCall(TFileOp::foRename, 1);
        TFaultScope scope(plan);
        EXPECT_FALSE(RenameFile(other, dir / "c"));
        EXPECT_TRUE(FileExists(other));
        // The rename count is now past the failing call, so the retry succeeds.
        EXPECT_TRUE(RenameFile(other, dir / "c"));
    }
}

TEST(FaultInjection, APlanBelongsToItsThreadAndItsScope) {
    TTestDir dir;
    TFaultPlan plan = TFaultPlan::FailAfterBytes(0, true);
    {
        TFaultScope scope(plan);
        size_t other = 0;
        std::thread t([&] {
            TFileStream f(dir / "t", fm::Create);
            other = f.Write("abc", 3);
        });
        t.join();
        // The plan is installed only for the calling thread, so the other thread's write goes
        // through in full.
        EXPECT_EQ(other, 3u);
        TFileStream f(dir / "u", fm::Create);
        EXPECT_EQ(f.Write("abc", 3), 0u);
    }
    // Leaving the scope brings back the previous plan, and there was none.
    EXPECT_EQ(ThreadFileFaultPlan(), nullptr);
    TFileStream f(dir / "v", fm::Create);
    EXPECT_EQ(f.Write("abc", 3), 3u);
}
