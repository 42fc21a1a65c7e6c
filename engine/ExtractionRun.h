// One extraction run: the target directories it keeps open, the files waiting to be flushed together, the
// items decoded ahead on worker threads and the wait for a password. It lives as long as the item loop that
// extracts, and each item goes through its steps: resolve the target, decide about an existing file, restore
// a link or write a file, put the file in place.
#pragma once
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ExtractionHost.h"
#include "engine/ItemIO.h"
#include "engine/RunCounts.h"
#include "format/DirItem.h"
#include "format/Options.h"
#include "platform/DirectoryHandle.h"
#include "platform/Stream.h"

namespace sorvel {

class TZipKeysAhead;

class TExtractPrefetch;
class TFlushBatch;
class TPendingFile;
struct TDecodedItem;

// The settings a run is made with.
struct TExtractionSettings {
    std::string ArchiveName;   // named in the errors raised
    std::string TargetDir;     // absolute, with its trailing separator
    unsigned Threads = 1;      // resolved: 1 decodes every item in its turn
    bool SingleFile = true;    // the archive is one file (reading ahead never asks for a volume)
};

class TExtractionRun {
public:
    // Prepares the run: the descriptor table, the flush batch, the workers (Reader takes the items they decode),
    // reading ahead, and the password wait for Items' first marked encrypted ZIP item. Counts: the loop's.
    TExtractionRun(IExtractionHost& Host, const TExtractionSettings& Settings, TItemReader& Reader,
                   TStream& Archive, TRunCounts& Counts);
    // Stops the workers and removes what the flush batch could not put in place.
    ~TExtractionRun();
    TExtractionRun(const TExtractionRun&) = delete;
    TExtractionRun& operator=(const TExtractionRun&) = delete;

    const std::string& TargetDir() const { return m_settings.TargetDir; }
    // Before item From's turn: the workers are told the target's file system, and take the next items.
    void BeforeItem(int32_t From);
    // Extracts item Index below the target.
    TExtractResult Extract(int32_t Index);
    // After an item's turn: the files the flusher made durable go in place. False when a handler aborted.
    bool AfterItem();
    // Ends the run: workers stopped, every waiting file in place, directory times and modes set. False when
    // a handler aborted.
    bool Finish();

private:
    struct TItemFacts;
    struct TFileTarget;
    struct TWrittenFile;

    TItemFacts Facts(int32_t Index);
    // Nothing is created before a password is accepted; a result when the item ends here.
    std::optional<TExtractResult> WaitForPassword(int32_t Index, const TItemFacts& Item);
    // The directory and name the item goes to; nothing when the item ends here (a directory).
    std::optional<TFileTarget> ResolveTarget(int32_t Index, const TItemFacts& Item);
    // An existing file under the target: a result when the item ends here; Target may move elsewhere.
    std::optional<TExtractResult> DecideOverwrite(const TItemFacts& Item, TFileTarget& Target);
    TExtractResult RestoreLink(int32_t Index, const TItemFacts& Item, const TFileTarget& Target);
    TWrittenFile WriteFile(int32_t Index, const TFileTarget& Target);
    void PlaceFile(std::unique_ptr<TPendingFile> File, const TItemFacts& Item, const TFileTarget& Target);
    void ReportNameChange(int32_t Index, const std::string& Name);

    void StartPrefetch(TStream& Archive);
    void EndPrefetch();
    void PrefetchFrom(int32_t From);
    // Queues the derivation of an AES ZIP item's keys (its salt read here); false when no more fit now.
    bool PrefetchKeys(const TDirItem& Item, uint8_t Strength, const std::string& Password);
    TDecodedItem* DecodedAhead(int32_t Index);
    bool CompleteFlushBatch();
    bool ReportFlushFailures(const std::vector<std::string>& Paths);

    IExtractionHost& m_host;
    TExtractionSettings m_settings;
    TItemReader& m_reader;
    TStream& m_archive;
    TRunCounts& m_counts;
    TTargetDirCache m_dirs;                   // open target directories
    std::unique_ptr<TFlushBatch> m_flush;     // extracted files waiting to be flushed together
    std::unique_ptr<TExtractPrefetch> m_prefetch;  // this run's workers (a run inside a handler has none)
    std::unique_ptr<TZipKeysAhead> m_keysAhead;    // with them, keys of AES ZIP items (made at the first)
    bool m_ownsReadAhead = false;
    // Encrypted ZIP items whose password is not yet accepted: directory items wait meanwhile.
    bool m_awaitingPassword = false;
    std::vector<int32_t> m_waitingDirectories;
};

}  // namespace sorvel
