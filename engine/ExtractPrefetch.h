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
#include <optional>
#include <string>
#include <vector>

#include "engine/BlockWorkers.h"
#include "engine/ItemData.h"
#include "platform/DirectoryHandle.h"
#include "platform/FaultHook.h"
#include "platform/HandleStream.h"
#include "platform/PendingFile.h"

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

    // InFile: the plain bytes went (instead of to Plain) to a file without a name (platform/UnnamedFile.h),
    // when the job asked for one and it could be made: the extraction takes it over as the item's output and
    // gives it its name in the item's turn. Written in the pieces one thread writes (a block each, between
    // the progress calls); FileFailed: the piece that started at FileWritten fell short (a full disk), the
    // stream holds the system's error, and decoding stopped there, as with one thread. Once File is taken
    // (or gone), such an item is decoded again in its turn.
    bool InFile = false;
    std::optional<THandleStream> File;
    uint64_t FileWritten = 0;
    bool FileFailed = false;
    std::optional<TFileStamp> Stamped;  // set on the file once it was whole
    bool ModeStamped = false;           // Stamped includes the final mode
    // Set by the extraction while File, taken over, is the item's output: the replay then writes nothing and
    // only reports where the worker's write fell short.
    bool FileIsOutput = false;
};

// Writes a decoded item to output as ReadNativeItemData would have with one thread: each progress call in
// its place between the blocks, stopping where one answers cancel, and failing where a write falls short.
// (With FileIsOutput the bytes are in output already.)
TItemReadResult WriteDecodedItem(const TDecodedItem& item, TStream& output, const TItemDataEvents& events);

// What the worker sets on the file it writes ahead once the file is whole: the time, and the final mode when
// Mode (a file that need not stay private until its flush batch is complete).
struct TFileAhead {
    TFileStamp Stamp;
    bool Mode = false;
};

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
    // offset). file: the worker also writes the plain bytes to a file without a name (see WritesFiles).
    // decode: the kind's own decoding (TItemKind::AheadDecode), native blocks when empty.
    void Submit(uint64_t key, const uint8_t* stored, size_t storedSize, uint64_t plainSize,
                const std::string& password, const std::optional<TFileAhead>& file = std::nullopt,
                const TAheadDecode& decode = {});
    // The same for an item the worker reads itself from the archive (ReadArchive): its local header at
    // headerOffset, then its storedSize bytes of data.
    void SubmitAt(uint64_t key, uint64_t headerOffset, size_t storedSize, uint64_t plainSize,
                  const std::string& password, const std::optional<TFileAhead>& file = std::nullopt,
                  const TAheadDecode& decode = {});
    // The workers read the items from archive themselves (positioned reads through a descriptor of their own).
    void ReadArchive(const THandleStream& archive) { m_archive = archive.DuplicateReader(); }
    bool ReadsArchive() const { return m_archive != nullptr; }
    // Waits for the job of key and hands its result over when it was decoded completely from storedSize bytes
    // with password (a job that needed another password gives nothing); the result stays valid until the
    // next Submit or a Take of another key (taking the same key again gives the same result). Jobs queued
    // before it are dropped (their items did not come to be decoded).
    // nullptr when key was not queued: the caller then decodes the item itself, the normal way.
    TDecodedItem* Take(uint64_t key, uint64_t storedSize, uint64_t plainSize, const std::string& password);

    // The files written ahead are made in the file system of the directory dir (duplicated; the extraction
    // target: most files go below it). Until then (a job started before decodes into memory), and where the
    // system has no unnamed files, the workers decode into memory only.
    void UseDirectory(const TDirectoryHandle& dir);
    bool HasDirectory() const { return m_dirFd >= 0; }
    // Whether a job submitted now may write a file: unnamed files can be made, the open-file budget allows one
    // more, and no fault plan that stays off the workers is installed.
    bool WritesFiles() const;
    // Hands the file written ahead for item over to the caller (item.File is empty afterwards).
    THandleStream TakeFile(TDecodedItem& item);
    // A descriptor of the directory's file system opened before any file was written ahead
    // (TPendingFile::SyncSince).
    int DirectoryFd() const { return m_dirFd; }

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
        std::vector<uint8_t> Stored;  // unless ReadItself
        bool ReadItself = false;
        uint64_t HeaderOffset = 0;
        std::string Password;
        std::optional<TFileAhead> File;
        TAheadDecode Decode;  // empty: native blocks
        std::atomic<bool> Dropped{false};
        bool Ok = false;
        TDecodedItem Out;
    };
    // A free slot made ready for key and queued (the last of m_queued), or nullptr when there is no room or key
    // is queued already; the caller fills in where the stored bytes come from and hands the slot to the workers.
    TJob* NewJob(uint64_t key, size_t storedSize, uint64_t plainSize, const std::string& password,
                 const std::optional<TFileAhead>& file, const TAheadDecode& decode);
    void Decode(unsigned worker, TJob& job);
    bool OpenFile(TJob& job);
    void CloseFile(TDecodedItem& item);
    bool IsQueued(uint64_t key) const;

    std::vector<TJob> m_jobs;
    std::vector<TItemWorkspace> m_workspaces;  // one per worker
    std::vector<size_t> m_free;
    std::deque<size_t> m_queued;  // slots out, in the order they were queued
    uint64_t m_queuedBytes = 0;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<THandleStream> m_archive;
    TDirectoryHandle m_dir;
    std::atomic<int> m_dirFd{-1};  // m_dir's, set once while the workers may be running
    std::atomic<bool> m_noFiles{false};  // the file system has no unnamed files
    // Slots that hold or may come to hold a file written ahead, and how many may: each holds a descriptor.
    std::atomic<size_t> m_fileSlots{0};
    size_t m_maxFiles;
    IFileFaultPlan* m_faultPlan;  // the creating thread's, installed on the workers when it covers them
    std::optional<size_t> m_takenSlot;  // of the last Take, until the next Submit
    std::unique_ptr<TBlockWorkers> m_workers;  // last: its threads stop before the jobs go
};

}  // namespace sorvel
