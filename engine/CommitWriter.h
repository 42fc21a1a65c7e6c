// The commit unit: brings the archive file in line with the working directory in one pass (changed items
// written anew, unchanged ones copied back from the saved tail, then the directory) and puts the old bytes
// back when the user cancels, a failure is answered with Abort, or anything raises.
#pragma once
#include <cstdint>
#include <memory>

namespace sorvel {

class TBaseArchiver;
class TItemPrefetch;
class TStream;
struct TRunCounts;

// What became of one item of a commit.
enum class TCommitOutcome {
    Written,    // its bytes are in the archive (written anew or copied)
    Failed,     // its failure was answered with Ignore: a new item is dropped, a replaced one keeps its old bytes
    Retry,      // its failure was answered with Retry: it is written again
    Abort,      // its failure was answered with Abort: the commit is rolled back
    Cancelled,  // the user cancelled: the commit is rolled back
};

class TCommitWriter {
public:
    explicit TCommitWriter(TBaseArchiver& Engine);
    ~TCommitWriter();
    TCommitWriter(const TCommitWriter&) = delete;
    TCommitWriter& operator=(const TCommitWriter&) = delete;

    // Runs the commit of the engine's pending changes (the engine's update count is already 0). A cancel
    // or an Abort rolls back and returns; an exception rolls back and is raised again. When the rollback
    // itself fails, the journal is kept for the next open and the archive is closed.
    void Run();
    // Writes the directory of the engine's single-file archive over the old one, journaled like a commit.
    void RewriteDirectory();

private:
    struct TSavedTail;

    // The pass over the items from First on and the new directory; Written when all went in.
    TCommitOutcome WriteItems(int32_t First);
    // Writes working item Index anew at the archive's end.
    TCommitOutcome WriteChangedItem(int32_t Index);
    // Copies the old bytes of working item Index from the saved tail.
    void CopyItem(int32_t Index);
    // Queues the coding of files of at most one block from item Index on, as far as there is room.
    void PrefetchFrom(int32_t Index);
    // The archive's bytes and directory as they were before the commit.
    void RollBack();
    void RestoreSavedTail();
    // After a failed rollback: keeps the journal for the next open and closes the archive.
    void Abandon() noexcept;
    // The engine's archive stream as it is now: writing into volumes may have replaced it.
    TStream& Archive();

    TBaseArchiver& m_engine;
    std::unique_ptr<TSavedTail> m_tail;
    std::unique_ptr<TItemPrefetch> m_prefetch;  // files coded ahead, when there are threads
    int32_t m_prefetchNext = 0;                 // the first item the prefetch has not looked at
    TRunCounts* m_counts = nullptr;             // the running commit's items, for the overall progress
};

}  // namespace sorvel
