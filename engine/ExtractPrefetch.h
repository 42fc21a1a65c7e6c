// Items decoded ahead on worker threads while the extraction writes the files before them: most items of an
// archive are one block, and an item's own blocks alone would leave the other cores idle. The extraction
// still raises every event of an item itself, in the same order, when the item's turn comes, and writes the
// same bytes as without it. The mirror of TItemPrefetch, which codes files ahead for the commit.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/BlockWorkers.h"
#include "engine/ItemData.h"

namespace sorvel {

// An item decoded ahead: its plain bytes, the result of reading it, and the progress calls made on the way.
struct TDecodedItem {
    struct TStep {
        double Done = 0;
        double Total = 0;
        uint64_t WrittenBefore = 0;  // plain bytes written before the call
    };
    std::vector<uint8_t> Plain;
    TItemReadResult Result;
    std::vector<TStep> Progress;  // BeforeBlock(done, total), in order
};

// Writes a decoded item to output as ReadNativeItemData would have with one thread: each progress call in
// its place between the blocks, stopping where one answers cancel, and failing where a write falls short.
TItemReadResult WriteDecodedItem(const TDecodedItem& item, TStream& output, const TItemDataEvents& events);

// The archive's bytes read in large pieces: the items of a run mostly lie one after the other, and a read per
// item (header and data) would cost the calling thread more than the decoding it hands over.
class TArchiveReadAhead {
public:
    // The n bytes of archive at offset, valid until the next call; nullptr when the archive ends before them.
    const uint8_t* Get(TStream& archive, uint64_t offset, size_t n);

private:
    static constexpr size_t kPiece = 1u << 20;
    uint64_t m_start = 0;
    size_t m_size = 0;
    size_t m_capacity = 0;
    std::unique_ptr<uint8_t[]> m_bytes;
};

class TExtractPrefetch {
public:
    // Jobs out at a time: at most kMaxJobs, while their stored and plain bytes come to at most kByteBudget.
    static constexpr size_t kMaxJobs = 256;
    static constexpr uint64_t kByteBudget = 24u << 20;
    // Larger items are decoded in their turn, their blocks spread over the workers.
    static constexpr uint64_t kLargestItem = kByteBudget / 4;

    // workers threads. Throws std::system_error when they cannot be started.
    explicit TExtractPrefetch(unsigned workers);
    // Running jobs stop at their next block; queued ones are dropped.
    ~TExtractPrefetch();
    TExtractPrefetch(const TExtractPrefetch&) = delete;
    TExtractPrefetch& operator=(const TExtractPrefetch&) = delete;

    // Whether a job of bytes (stored and plain together) fits now; one job always fits an empty window.
    bool HasRoom(uint64_t bytes) const;
    // Whether the window is down to half its jobs and bytes: it is filled again in one go, so that the workers
    // are woken once for many jobs rather than once for each.
    bool WantsMore() const;
    // Queues the decoding of the storedSize bytes at stored (an item's data as stored in the archive; copied)
    // to plainSize bytes, with password when the item is encrypted. key tells the item (its local header's
    // offset).
    void Submit(uint64_t key, const uint8_t* stored, size_t storedSize, uint64_t plainSize,
                const std::string& password);
    // Waits for the job of key and hands its result over when it was decoded completely from storedSize bytes
    // with password (a job that needed another password gives nothing); the result stays valid until the
    // next Submit or Take. Jobs queued before it are dropped (their items did not come to be decoded).
    // nullptr when key was not queued: the caller then decodes the item itself, the normal way.
    const TDecodedItem* Take(uint64_t key, uint64_t storedSize, uint64_t plainSize, const std::string& password);

    // Where the search for items to queue goes on (an index of the working directory), and the archive's
    // bytes read for it.
    int32_t NextIndex = 0;
    TArchiveReadAhead Archive;

private:
    struct TJob {
        uint64_t Key = 0;
        uint64_t StoredSize = 0;
        uint64_t PlainSize = 0;
        uint64_t Bytes = 0;  // counted against the budget
        std::vector<uint8_t> Stored;
        std::string Password;
        std::atomic<bool> Dropped{false};
        bool Ok = false;
        TDecodedItem Out;
    };
    void Decode(unsigned worker, TJob& job);
    bool IsQueued(uint64_t key) const;

    std::vector<TJob> m_jobs;
    std::vector<TItemWorkspace> m_workspaces;  // one per worker
    std::vector<size_t> m_free;
    std::deque<size_t> m_queued;  // slots out, in the order they were queued
    uint64_t m_queuedBytes = 0;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<TBlockWorkers> m_workers;  // last: its threads stop before the jobs go
};

}  // namespace sorvel
