// The item loop of the mask-driven operations (extraction and deletion): confirmation, the per-item
// operation, failure actions and progress, under the engine lock.
#include <algorithm>
#include <memory>
#include <mutex>
#include <system_error>

#include "engine/BaseArchiver.h"
#include "engine/ExtractPrefetch.h"
#include "engine/ItemIO.h"
#include "engine/SafeTargetPath.h"
#include "format/Errors.h"
#include "format/StoredNames.h"
#include "platform/DirectoryHandle.h"
#include "platform/EngineLock.h"
#include "platform/FlushBatch.h"
#include "platform/HandleStream.h"
#include "platform/OpenFileLimit.h"
#include "platform/Paths.h"

namespace sorvel {

void TBaseArchiver::ProcessItems(TDZVProcessOperation Op) {
    std::lock_guard<std::recursive_mutex> lock(EngineLock());
    CheckActive();
    TDZVDirArray& directory = m_dirManager->Directory();
    const bool extracting = Op == poExtract;

    m_run = {};
    for (int32_t i = 0; i < directory.Count(); ++i)
        if (std::as_const(directory).ItemPtr(i).Marked) ++m_run.Total;

    // Directories stay open from one extracted file to the next, for this run only.
    struct TDirCacheScope {
        std::unique_ptr<TTargetDirCache>& Cache;
        ~TDirCacheScope() { Cache.reset(); }
    } dirCacheScope{m_targetDirs};
    if (extracting) m_targetDirs = std::make_unique<TTargetDirCache>();
    // An extraction may hold a file open for every file waiting to be flushed or written ahead, and a
    // directory for every one kept: room for them all before the flusher and the workers start.
    if (extracting)
        ReserveDescriptorTable(kDescriptorReserve + TTargetDirCache::kKeptDirectories + TExtractPrefetch::kMaxJobs +
                               (m_options.FlushBuffers() ? TFlushBatch::kMaxFiles : 0));
    // Files to be flushed wait in a batch; whatever is left in it when the run ends early is removed.
    struct TFlushBatchScope {
        std::unique_ptr<TFlushBatch>& Batch;
        ~TFlushBatchScope() { Batch.reset(); }
    } flushBatchScope{m_flushBatch};
    if (extracting && m_options.FlushBuffers()) m_flushBatch = std::make_unique<TFlushBatch>();
    // The next items are decoded on the workers while the current file is written (one archive file only:
    // reading ahead must never ask for a volume).
    // (A run started by an event handler of another run leaves that run's prefetch alone.)
    struct TPrefetchScope {
        std::unique_ptr<TExtractPrefetch>& Prefetch;
        TItemReader& Reader;
        bool Owned = false;
        void End() {
            if (!Owned) return;
            Reader.SetPrefetch(nullptr);
            Prefetch.reset();
            Owned = false;
        }
        ~TPrefetchScope() { End(); }
    } prefetchScope{m_extractPrefetch, *m_itemReader};
    if (const unsigned threads = ResolveThreads(m_threads);
        extracting && threads > 1 && m_spanningMode == smNone && !m_extractPrefetch) {
        try {
            m_extractPrefetch = std::make_unique<TExtractPrefetch>(threads);
            // A single archive file open as such: the workers read the items themselves.
            if (const auto* archive = dynamic_cast<const THandleStream*>(ArchiveStream()))
                m_extractPrefetch->ReadArchive(*archive);
            m_itemReader->SetPrefetch(m_extractPrefetch.get());
            prefetchScope.Owned = true;
        } catch (const std::system_error&) {
            // No threads to be had: every item is decoded in its turn.
        }
    }
    // The items' headers and small data come from pieces of the archive read at once (one archive file only;
    // a run started by an event handler leaves that of its caller alone).
    struct TReadAheadScope {
        TItemReader& Reader;
        bool Owned = false;
        ~TReadAheadScope() {
            if (Owned) Reader.SetReadAhead(false);
        }
    } readAheadScope{*m_itemReader};
    if (extracting && m_spanningMode == smNone && !m_itemReader->ReadsAhead()) {
        m_itemReader->SetReadAhead(true);
        readAheadScope.Owned = true;
    }
    // A wrong password for a ZIP archive's encrypted items must not leave their directories behind:
    // until a password is accepted, nothing is created (see ExtractOneItem).
    m_passwordWait = {};
    if (extracting)
        for (int32_t i = 0; i < directory.Count(); ++i) {
            const TDirItem& item = std::as_const(directory).ItemPtr(i);
            if (!item.Marked || !item.IsEncrypted() || IsNativeItem(item)) continue;
            try {
                m_passwordWait.Awaiting = !CheckItemPassword(i, m_password);
            } catch (const std::exception&) {
                m_passwordWait.Awaiting = false;  // a damaged item reports itself in its turn
            }
            break;
        }

    // A Cancel answered in any progress event, or an Abort, ends the run and cancels the update.
    bool stopped = extracting && !ReportOverall(0, Op, ppStart);
    if (stopped) {
        CancelUpdate();
        return;
    }
    const std::string targetDir = IncludeTrailingPathDelimiter(AbsoluteDirectory(m_baseDir));
    // The workers write the files of the items they decode, too, in the target's file system: known at once
    // when the target exists, else once the first item made it.
    if (prefetchScope.Owned)
        if (const TDirectoryHandle root = TDirectoryHandle::Open(targetDir); root.Valid())
            m_extractPrefetch->UseDirectory(root);
    for (int32_t i = 0; i < directory.Count() && !stopped;) {
        if (!std::as_const(directory).ItemPtr(i).Marked) {
            ++i;
            continue;
        }
        if (prefetchScope.Owned && !m_extractPrefetch->HasDirectory())
            if (const TDirectoryHandle* root = m_targetDirs->CachedRoot(targetDir)) m_extractPrefetch->UseDirectory(*root);
        if (prefetchScope.Owned) PrefetchExtraction(i);
        switch (ProcessItem(i, Op, targetDir)) {
            case TItemStep::Next: ++i; break;
            case TItemStep::Again: break;
            case TItemStep::Stop: stopped = true; break;
        }
        if (m_flushBatch) {
            // Files whose data the flusher made durable go in place; the lost ones are told as soon as it finds
            // them, so that an Abort comes early.
            if (!ReportFlushFailures(m_flushBatch->PlaceFlushed())) stopped = true;
            if (m_flushBatch->Full() && !CompleteFlushBatch()) stopped = true;
        }
    }
    prefetchScope.End();  // a cancel or abort stops the workers here
    // The files extracted so far reach the disk even when the run was cancelled or aborted.
    if (m_flushBatch && !m_flushBatch->Empty() && !CompleteFlushBatch()) stopped = true;
    // Directory times and modes last: every file written into a directory (or renamed into it by the flush
    // batch above) has changed its time.
    if (extracting && m_targetDirs) m_targetDirs->StampDirectories(m_targetDirs->Umask());
    if (extracting && !ReportOverall(100, Op, ppEnd)) stopped = true;
    if (stopped) CancelUpdate();
}

TBaseArchiver::TItemStep TBaseArchiver::ProcessItem(int32_t Index, TDZVProcessOperation Op,
                                                    const std::string& TargetDir) {
    TDZVDirArray& directory = m_dirManager->Directory();
    const std::string stored = std::as_const(directory).ItemPtr(Index).FileName;
    std::string name = stored;
    std::replace(name.begin(), name.end(), '/', PathDelim);
    for (;;) {
        try {
            bool confirm = false;
            DoConfirmProcessFile(name, Op, confirm);
            if (!confirm) return TItemStep::Next;
            if (Op != poExtract) {
                directory.Delete(Index);
                ++m_run.Processed;
                return TItemStep::Again;
            }
            if (!ReportFile(stored, 0, Op, ppStart)) return TItemStep::Stop;
            const TExtractResult result = ExtractOneItem(Index, TargetDir);
            const bool goOn = ReportFile(stored, 100, Op, ppEnd);
            ++m_run.Processed;
            return goOn && result != TExtractResult::Cancelled ? TItemStep::Next : TItemStep::Stop;
        } catch (const EDZVException& e) {
            TDZVAction action = fxaIgnore;
            DoProcessFileFailure(name, Op, e.NativeError(), e.ErrorCode(), e.PlainMessage(), action);
            if (action == fxaRetry) continue;
            return action == fxaAbort ? TItemStep::Stop : TItemStep::Next;
        }
    }
}

bool TBaseArchiver::CompleteFlushBatch() { return ReportFlushFailures(m_flushBatch->Complete()); }

bool TBaseArchiver::ReportFlushFailures(const std::vector<std::string>& Paths) {
    bool goOn = true;
    // A failed flush cannot be retried (the data are no longer at hand): Retry counts as Ignore.
    for (const std::string& path : Paths) {
        if (m_run.Processed > 0) --m_run.Processed;
        const EDZVException e(TNativeError::CannotCreateFile, m_fileName, {path});
        TDZVAction answer = fxaIgnore;
        DoProcessFileFailure(path, poExtract, e.NativeError(), e.ErrorCode(), e.PlainMessage(), answer);
        if (answer == fxaAbort) goOn = false;
    }
    return goOn;
}

}  // namespace sorvel
