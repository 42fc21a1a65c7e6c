// A commit that replaces the first item, failed at every write call, every 64 KiB of written bytes and
// every flush and truncate: the archive is byte for byte what it was, and the error is reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/CommitJournal.h"
#include "engine/EngineFixture.h"
#include "engine/WorkingDirectoryFixture.h"
#include "platform/FaultInjection.h"
#include "platform/Files.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

constexpr int kItems = 5;

std::string Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(rng());
    return s;
}

std::string ItemName(int i) { return "item" + std::to_string(i) + ".bin"; }
// Item i is 150000 + i*20000 bytes from seed i+1, so item 0 is 150000 bytes and item 4 is 230000.
// Seeding makes SetUp and later checks produce the same bytes.
std::string ItemText(int i) { return Noise(150000 + size_t(i) * 20000, unsigned(i + 1)); }
// Built once and kept, so the text written by ReplaceFirst and the text CountRun reads back
// compare equal.
const std::string& NewFirstText() {
    static const std::string text = Noise(210000, 99);
    return text;
}

class CommitFault : public ::testing::Test {
protected:
    // Each test builds the pristine archive once and keeps its bytes in m_before. Every replace
    // then starts from a fresh copy of it.
    void SetUp() override {
        m_pristine = m_dir / "pristine.kvx";
        m_archive = m_dir / "a.kvx";
        TDidoZovuvora e;
        e.SetFileName(m_pristine);
        e.OpenArchive();
        e.BeginUpdate();
        for (int i = 0; i < kItems; ++i) e.AddFromString(ItemName(i), ItemText(i));
        e.EndUpdate();
        e.CloseArchive();
        m_before = ReadAll(m_pristine);
    }

    // Thrown and FailureEvent are the two ways an error is reported. Faulted and StillOpen are
    // sampled before CloseArchive.
    struct TOutcome {
        bool Thrown = false;
        bool FailureEvent = false;
        bool Faulted = false;
        bool StillOpen = false;
    };

    // Replaces item 0 under the plan; the failure event answers Abort.
    TOutcome ReplaceFirst(TFaultPlan& plan) {
        // Overwriting restores the pristine bytes, so one case never sees what an earlier faulted
        // case left in the archive.
        std::filesystem::copy_file(m_pristine, m_archive, std::filesystem::copy_options::overwrite_existing);
        TOutcome out;
        TDidoZovuvora e;
        e.SetFileName(m_archive);
        // With overwrite set to always, adding a name that already exists replaces item 0.
        e.Options().SetOverwriteMode(omAlways);
        e.OpenArchive();
        e.OnProcessFileFailure = [&](TBaseArchiver&, const std::string&, TDZVProcessOperation, int, int,
                                     const std::string&, TDZVAction& action) {
            out.FailureEvent = true;
            action = fxaAbort;
        };
        {
            // The plan applies only inside this scope, and the close falls inside it, so the
            // close's writes meet the same faults.
            TFaultScope scope(plan);
            try {
                e.AddFromString(ItemName(0), NewFirstText());
            } catch (const std::exception&) {
                out.Thrown = true;
            }
            out.Faulted = plan.Faulted();
            out.StillOpen = e.Active();
            e.CloseArchive();
        }
        return out;
    }

    // The archive after the next open (which recovers from a journal left behind), byte for byte.
    std::string AfterNextOpen() {
        // Opening runs recovery of any leftover journal. The directory must then hold all kItems
        // again, and no journal may remain.
        TTestEngine e;
        e.SetFileName(m_archive);
        e.OpenArchive();
        EXPECT_EQ(e.DirManager()->Directory().Count(), kItems);
        e.CloseArchive();
        EXPECT_FALSE(FileExists(TCommitJournal::NameFor(m_archive)));
        return ReadAll(m_archive);
    }

    // One fault: reported, and the archive as before (at once when the failure was one-shot, since the
    // in-process rollback can write again; after the next open when every later write failed too).
    void ExpectUnchanged(TFaultPlan plan, bool lasting, const std::string& label) {
        const TOutcome out = ReplaceFirst(plan);
        ASSERT_TRUE(out.Faulted) << label;
        EXPECT_TRUE(out.Thrown || out.FailureEvent) << label << ": the error was not reported";
        // After a lasting fault the rollback's own writes fail too, so the archive is only checked
        // once the next open has recovered it.
        if (!lasting) {
            EXPECT_TRUE(out.StillOpen) << label;
            EXPECT_FALSE(FileExists(TCommitJournal::NameFor(m_archive))) << label;
            EXPECT_TRUE(ReadAll(m_archive) == m_before) << label << ": the archive changed";
        }
        EXPECT_TRUE(AfterNextOpen() == m_before) << label << ": the archive changed";
    }

    // A count-only plan injects nothing. It counts the write calls, bytes, flushes and truncates
    // of a clean replace, which bound every fault loop. It also checks that the replace really
    // stored the new text.
    TFaultPlan CountRun() {
        TFaultPlan plan = TFaultPlan::CountOnly();
        const TOutcome out = ReplaceFirst(plan);
        EXPECT_FALSE(out.Thrown || out.FailureEvent);
        TTestEngine e;
        e.SetFileName(m_archive);
        e.OpenArchive();
        int32_t index = -1;
        EXPECT_TRUE(e.DirManager()->Directory().FindByName(ItemName(0), index));
        EXPECT_TRUE(e.ReadItem(index) == NewFirstText());
        return plan;
    }

    TTestDir m_dir;
    std::string m_pristine;
    std::string m_archive;
    std::string m_before;
};

}  // namespace

TEST_F(CommitFault, EveryWriteCall) {
    // Write calls are counted from 1, so k runs from 1 to calls and fails each one in turn.
    const uint64_t calls = CountRun().WriteCalls();
    ASSERT_GT(calls, 5u);
    for (bool lasting : {false, true})
        for (uint64_t k = 1; k <= calls; ++k)
            ExpectUnchanged(TFaultPlan::FailWriteCall(k, lasting), lasting,
                            "write call " + std::to_string(k) + (lasting ? " and after" : ""));
}

TEST_F(CommitFault, Every64KiBOfWrittenBytes) {
    const uint64_t bytes = CountRun().BytesWritten();
    // More than 1 MiB means at least 16 probe points. The first probe, b = 0, fails on the very
    // first byte written.
    ASSERT_GT(bytes, 1u << 20);
    for (bool lasting : {false, true})
        for (uint64_t b = 0; b < bytes; b += 64 * 1024)
            ExpectUnchanged(TFaultPlan::FailAfterBytes(b, lasting), lasting,
                            "byte " + std::to_string(b) + (lasting ? " and after" : ""));
}

TEST_F(CommitFault, EveryFlushAndTruncate) {
    const TFaultPlan counted = CountRun();
    // foSetSize is the call labelled "truncate". Each kind is failed at every one of its counted
    // calls, both once and lasting.
    for (TFileOp op : {TFileOp::foFlush, TFileOp::foSetSize}) {
        ASSERT_GT(counted.Calls(op), 0u);
        for (bool lasting : {false, true})
            for (uint64_t k = 1; k <= counted.Calls(op); ++k)
                ExpectUnchanged(TFaultPlan::FailCall(op, k, lasting), lasting,
                                std::string(op == TFileOp::foFlush ? "flush " : "truncate ") + std::to_string(k) +
                                    (lasting ? " and after" : ""));
    }
}
