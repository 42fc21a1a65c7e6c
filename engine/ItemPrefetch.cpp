/*
 * Codes small files ahead on worker threads into memory, so that the committing thread only has to
 * write bytes when each item's turn comes. Submit takes a free slot, records the job and hands the
 * slot to TBlockWorkers with the file's size. Code runs on a worker: it opens the file, codes it
 * into a memory stream with that worker's own workspace, and records every progress call. Take
 * drains the queue from its front, waiting for each slot, until it reaches the wanted file, and
 * frees every slot it passes. WritePreparedItem then replays the recorded progress through the
 * caller's events before writing. Code touches only its own job and workspace, not the free list,
 * the queue or the byte count.
 */
#include "engine/ItemPrefetch.h"

#include <algorithm>

#include "engine/ItemKind.h"
#include "platform/FileStream.h"
#include "platform/SourceFile.h"

namespace sorvel {

namespace {

// Compares every coding field that affects the output, the protection keys and id among them. A
// prepared item is used only when it was coded exactly as the item would be coded now.
bool SameCoding(const TItemCoding& a, const TItemCoding& b) {
    return a.Algorithm == b.Algorithm && a.Mode == b.Mode && a.Crypto == b.Crypto && a.Password == b.Password &&
           a.Protection.Keys == b.Protection.Keys && a.Protection.Id == b.Protection.Id;
}

}  // namespace

TItemWriteResult WritePreparedItem(const TPreparedItem& item, TStream& dest, const TItemDataEvents& events) {
    // Replays the progress calls in their recorded order. A false from any of them cancels the
    // write before a single byte reaches dest.
    for (const auto& [done, total] : item.Progress) {
        if (events.BeforeBlock && !events.BeforeBlock(done, total)) {
            // Only SourceSize and Cancelled are set. The other fields keep their defaults.
            TItemWriteResult cancelled;
            cancelled.SourceSize = item.Result.SourceSize;
            cancelled.Cancelled = true;
            return cancelled;
        }
    }
    if (dest.Write(item.Bytes.data(), item.Bytes.size()) != item.Bytes.size()) {
        TItemWriteResult shortWrite;  // nothing counts as read, as when the coder's own write falls short
        shortWrite.SourceSize = item.Result.SourceSize;
        return shortWrite;
    }
    return item.Result;
}

// With 4 workers, m_minJobs = min(4*2, 256) = 8.
TItemPrefetch::TItemPrefetch(unsigned workers)
    : m_jobs(kMaxJobs), m_workspaces(workers), m_minJobs(std::min<size_t>(size_t(workers) * 2, kMaxJobs)) {
    // Pushes the slots from 255 down to 0, so back() hands out slot 0 first.
    for (size_t s = m_jobs.size(); s-- > 0;) m_free.push_back(s);
    // Each callback codes its slot with the workspace of the worker that runs it, so no two
    // running jobs share a workspace.
    m_workers = std::make_unique<TBlockWorkers>(workers, m_jobs.size(),
                                                [this](unsigned worker, size_t slot) { Code(worker, m_jobs[slot]); });
}

// Stops the worker threads explicitly, before the jobs and workspaces they reference are
// destroyed.
TItemPrefetch::~TItemPrefetch() { m_workers.reset(); }

void TItemPrefetch::Code(unsigned worker, TJob& job) {
    // Resets the slot before anything else, so a reused slot carries nothing over from its
    // previous job. Every early return leaves Ok false.
    job.Ok = false;
    job.Out = TPreparedItem();
    try {
        const std::unique_ptr<TFileStream> opened = OpenSourceFile(job.File, uint16_t(fm::OpenRead | job.ShareBits), job.Seen);
        TFileStream& file = *opened;
        // A file that has grown past the limit since it was queued is left to its turn: memory stays bounded.
        if (uint64_t(file.Size()) > kMaxPrefetchSize) return;
        TMemoryStream out;
        // Records each call for later replay. It always returns true, so coding ahead is never
        // cancelled; cancelling is decided when the calls are replayed.
        const auto progress = [&job](double done, double total) {
            job.Out.Progress.emplace_back(done, total);
            return true;
        };
        job.Out.Result = job.Kind->CodeAhead(file, out, job.Coding, progress, m_workspaces[worker]);
        job.Out.Bytes = std::move(out.Data());
        // Ok only when the whole source was read. A file that shrank or could not be fully read is
        // coded again in its turn.
        job.Ok = job.Out.Result.BytesRead == job.Out.Result.SourceSize;
    } catch (...) {
        job.Ok = false;  // the item is coded again in its turn, where a failure is reported
    }
}

bool TItemPrefetch::HasRoom() const {
    // A free slot is required. For example, with m_minJobs 8, three queued jobs totalling 20 MiB
    // still leave room, but eight queued jobs totalling 9 MiB do not. The budget is checked before
    // adding, so the last job may carry the total past it.
    return !m_free.empty() && (m_queued.size() < m_minJobs || m_queuedBytes < kByteBudget);
}

bool TItemPrefetch::IsQueued(const std::string& file) const {
    return std::any_of(m_queued.begin(), m_queued.end(), [&](size_t s) { return m_jobs[s].File == file; });
}

void TItemPrefetch::Submit(const std::string& file, const TSourceIdentity& seen, uint64_t size, uint16_t shareBits,
                           const TWritableItemKind& kind, const TItemCoding& coding) {
    // A file already queued is not queued twice, so Take finds at most one job for it.
    if (!HasRoom() || IsQueued(file)) return;
    const size_t slot = m_free.back();
    m_free.pop_back();
    TJob& job = m_jobs[slot];
    job.File = file;
    job.Seen = seen;
    job.Size = size;
    job.ShareBits = shareBits;
    // The size given here, not the file's size when it is coded, is what Take subtracts again.
    m_queuedBytes += size;
    job.Kind = &kind;
    job.Coding = coding;
    m_queued.push_back(slot);
    m_workers->Submit(slot, size);  // the largest files first, so that no long one is left for the end
}

std::optional<TPreparedItem> TItemPrefetch::Take(const std::string& file, const TWritableItemKind& kind,
                                                 const TItemCoding& coding) {
    // IsQueued guarantees the queue is not empty and that the loop reaches the file.
    if (!IsQueued(file)) return std::nullopt;
    for (;;) {
        const size_t slot = m_queued.front();
        m_queued.pop_front();
        // Waits for each job in queue order, even one that is dropped, because its slot cannot be
        // reused while a worker may still write to it.
        m_workers->Wait(slot);
        m_free.push_back(slot);
        TJob& job = m_jobs[slot];
        m_queuedBytes -= job.Size;
        if (job.File != file) continue;
        // A job whose item kind or coding differs from what is asked now yields nothing, and the
        // caller codes the item itself.
        if (!job.Ok || job.Kind != &kind || !SameCoding(job.Coding, coding)) return std::nullopt;
        return std::move(job.Out);
    }
}

}  // namespace sorvel
