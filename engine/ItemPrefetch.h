// Files of up to a few blocks, coded ahead on worker threads while the commit writes the items before them:
// most files of a tree are smaller than a block, and an item's own blocks alone would leave the other cores
// idle. The commit still raises every event of an item itself, in the same order, when the item's turn comes,
// and writes the same bytes as without it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/BlockWorkers.h"
#include "engine/ItemData.h"
#include "platform/SourceFile.h"

namespace sorvel {

class TWritableItemKind;

// The smallest file coded ahead is the item kind's answer (MinAheadSize). Files up to this size are coded ahead, a file of several blocks by one worker block after block: coded in
// its turn instead, its blocks would keep the calling thread, and with it the refilling of the look-ahead,
// until the longest block is done, while the workers ran out of files (a 1 MiB PPM block alone for most of a
// second). Larger files have blocks enough to keep the cores busy in their turn.
constexpr uint64_t kMaxPrefetchSize = 4u << 20;

// An item coded ahead: its item data, the result of writing it, and the progress calls made on the way.
struct TPreparedItem {
    std::vector<uint8_t> Bytes;
    TItemWriteResult Result;
    std::vector<std::pair<double, double>> Progress;  // BeforeBlock(done, total), in order
};

// Writes a prepared item to dest as WriteItemData would, raising its progress calls first.
TItemWriteResult WritePreparedItem(const TPreparedItem& item, TStream& dest, const TItemDataEvents& events);

class TItemPrefetch {
public:
    // workers threads. Jobs out at a time: at least 2 per worker, more while their files come to at most
    // kByteBudget (at most kMaxJobs), so that a long job does not leave the other workers idle. The workers
    // take the largest file queued first: the window reaches far enough ahead (past a few hundred small
    // files) that a large file near the end of a tree starts early instead of being coded alone at the end.
    explicit TItemPrefetch(unsigned workers);
    static constexpr uint64_t kByteBudget = 8u << 20;
    static constexpr size_t kMaxJobs = 256;
    ~TItemPrefetch();
    TItemPrefetch(const TItemPrefetch&) = delete;
    TItemPrefetch& operator=(const TItemPrefetch&) = delete;

    // True when another job fits.
    bool HasRoom() const;
    bool IsQueued(const std::string& file) const;
    // Queues the coding of file of size bytes (opened with the share bits of fm) as an item of kind, unless it
    // is queued already. kind must outlive the prefetch.
    void Submit(const std::string& file, const TSourceIdentity& seen, uint64_t size, uint16_t shareBits,
                const TWritableItemKind& kind, const TItemCoding& coding);
    // Waits for the job of file and hands its result over when the file was coded completely as an item of
    // kind with coding. Jobs queued before it are dropped (their items did not come to be written). Nothing
    // when file was not queued: the caller then codes the item itself.
    std::optional<TPreparedItem> Take(const std::string& file, const TWritableItemKind& kind, const TItemCoding& coding);

private:
    struct TJob {
        std::string File;
        TSourceIdentity Seen;
        uint64_t Size = 0;
        uint16_t ShareBits = 0;
        const TWritableItemKind* Kind = nullptr;
        TItemCoding Coding;
        bool Ok = false;
        TPreparedItem Out;
    };
    void Code(unsigned worker, TJob& job);

    std::vector<TJob> m_jobs;
    std::vector<TItemWorkspace> m_workspaces;  // one per worker
    std::vector<size_t> m_free;
    std::deque<size_t> m_queued;  // slots out, in the order they were queued
    uint64_t m_queuedBytes = 0;
    size_t m_minJobs;
    std::unique_ptr<TBlockWorkers> m_workers;  // last: its threads stop before the jobs go
};

}  // namespace sorvel
