// The commit unit: brings the archive file in line with the working directory in one pass (changed items
// written anew, unchanged ones copied back from the saved tail, then the directory) and puts the old bytes
// back when the user cancels, a failure is answered with Abort, or anything raises.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ArchiveFile.h"
#include "engine/ItemIO.h"
#include "engine/RunCounts.h"
#include "format/Options.h"
#include "format/Types.h"

namespace sorvel {

class TDZVDirManager;
class TItemPrefetch;
class TStream;
class TVolumeWriter;

// What a commit asks of the engine: its events, and the settings that are read item by item.
class ICommitHost {
public:
    // The overall and the file progress events; false: the user cancelled.
    virtual bool CommitOverall(double Progress, TDZVProcessOperation Op, TDZVProgressPhase Phase) = 0;
    virtual bool CommitFile(const std::string& Name, double Progress, TDZVProcessOperation Op,
                            TDZVProgressPhase Phase) = 0;
    // The failure event of the item shown as Name: the handler's answer.
    virtual TDZVAction CommitFailure(const std::string& Name, TDZVProcessOperation Op, int NativeError,
                                     int ErrorCode, const std::string& Message) = 0;
    // A new temporary file for the saved tail of an archive that gets no journal.
    virtual std::string CommitTempFileName() const = 0;
    // The item data settings as they are now, and the method code new items get made current.
    virtual TItemDataSettings CommitItemSettings() const = 0;
    virtual void CommitMethodCode() = 0;
    // After a failed rollback: the archive is closed, so that nothing writes to it before the next open.
    virtual void CloseAbandoned() noexcept = 0;

protected:
    ~ICommitHost() = default;
};

// The engine's parts a commit works on; File and Options are read as they are at each use.
struct TCommitParts {
    TDZVDirManager& Directory;
    TVolumeWriter& Volumes;
    TItemWriter& Writer;
    const TArchiveFile& File;
    const TDZVOptions& Options;
    bool InMemory;
    uint32_t Threads;
    // The counts of the running run (the commit's while it lasts) and of the last one.
    TRunCounts*& RunningCounts;
    TRunCounts& LastCounts;
};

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
    TCommitWriter(ICommitHost& Host, const TCommitParts& Parts);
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

    ICommitHost& m_host;
    TCommitParts m_parts;
    std::unique_ptr<TSavedTail> m_tail;
    std::unique_ptr<TItemPrefetch> m_prefetch;  // files coded ahead, when there are threads
    int32_t m_prefetchNext = 0;                 // the first item the prefetch has not looked at
    TRunCounts* m_counts = nullptr;             // the running commit's items, for the overall progress
};

}  // namespace sorvel
