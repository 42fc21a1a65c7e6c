// The commit that ends an update transaction: everything in front of the first changed item stays, the
// rest of the file is saved to a temporary file, the archive is truncated there and rebuilt item by
// item (new items written, unchanged ones copied back), then a new directory. Cancel, abort or an
// exception put the archive back byte for byte.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <system_error>

#include "engine/BaseArchiver.h"
#include "engine/CommitJournal.h"
#include "engine/ItemPrefetch.h"
#include "engine/TruncationPoint.h"
#include "format/Errors.h"
#include "format/LocalHeader.h"
#include "platform/ByteOrder.h"
#include "platform/FileStream.h"
#include "platform/Files.h"

namespace sorvel {

namespace {
constexpr int kNativeNoSavedTail = 6;
constexpr int kNativeNoSnapshotItem = 7;
constexpr int kNativeInvalidArchive = 35;
constexpr int kNativeMultiVolumeModification = 52;
constexpr uint32_t kDataDescriptorSignature = 0x08074B50;
// The saved tail lives in a file that MakeTempFileName created private; it is opened again without
// following a link.
constexpr uint16_t kTempFileMode = fm::OpenReadWrite | fm::ShareExclusive | fm::NoFollow;

}  // namespace

// The saved tail of the archive: its bytes from the truncation point to the old end, in the commit
// journal beside a file archive, else (in-memory and new multi-volume archives) in a temporary file.
struct TBaseArchiver::TCommitState {
    int64_t Truncation = 0;
    std::unique_ptr<TCommitJournal> Journal;
    std::string TailName;
    std::unique_ptr<TFileStream> Tail;
    int64_t TailBase = 0;  // where the saved bytes start in Tail

    TFileStream* Saved() { return Journal ? &Journal->Content() : Tail.get(); }
    ~TCommitState() { Discard(); }
    void Discard() noexcept {
        Journal.reset();
        Tail.reset();
        if (!TailName.empty()) {
            try {
                DeleteFile(TailName);
            } catch (...) {
            }
            TailName.clear();
        }
    }
};

void TBaseArchiver::CommitUpdate() {
    if (m_updateCount <= 0) return;
    m_updateCount = 0;
    m_processedCount = 0;
    m_cancelled = false;

    TDZVDirManager& dir = *m_dirManager;
    TDZVDirArray& work = dir.Directory();
    const TDZVDirArray& snap = dir.Snapshot();

    m_totalCount = 0;
    TDZVProcessOperation op = poDelete;
    for (int32_t i = 0; i < work.Count(); ++i) {
        if (!work.ItemPtr(i).IsNew) continue;
        if (m_totalCount == 0) op = TDZVProcessOperation(work.ItemPtr(i).Operation);
        ++m_totalCount;
    }

    // The first changed position: a different name, or an item to be written.
    const int32_t shorter = std::min(work.Count(), snap.Count());
    int32_t first = shorter;
    for (int32_t i = 0; i < shorter; ++i) {
        const TDirItem& w = work.ItemPtr(i);
        if (w.IsNew || w.SnapshotIndex != i || w.FileName != snap.ItemPtr(i).FileName) {
            first = i;
            break;
        }
    }

    // A multi-volume archive that holds items is never rewritten: its unchanged items could only be
    // copied to the current volume. Whatever entered them, the changes are dropped and refused.
    if (m_spanningMode != smNone && snap.Count() > 0) {
        const bool unchanged = first == work.Count() && first == snap.Count();
        dir.RestoreSnapshot();
        if (unchanged) return;
        throw EDZVException(kNativeMultiVolumeModification, m_fileName);
    }

    bool cancel = false;
    DoOverallProgress(0, op, ppStart, cancel);
    if (cancel) {
        // Nothing was touched; the collected changes are dropped so that no later commit writes them.
        m_cancelled = true;
        dir.RestoreSnapshot();
        return;
    }

    TStream& archive = *m_archiveStream;
    TCommitState state;
    const int64_t directoryStart = snap.Count() > 0 ? dir.ExistingDirectoryStart() : archive.Size();
    state.Truncation = TruncationPoint(snap, first, directoryStart, std::min(dir.StubOffset(), archive.Size()));
    // Offsets beyond the file belong to a damaged directory: nothing is touched for it, neither for an item
    // that would have to be copied from there.
    if (state.Truncation > archive.Size()) throw EDZVException(kNativeInvalidArchive, m_fileName);
    for (int32_t i = first; i < work.Count(); ++i) {
        const TDirItem& w = work.ItemPtr(i);
        if (w.IsNew || w.SnapshotIndex < 0 || w.SnapshotIndex >= snap.Count()) continue;
        const uint64_t offset = snap.ItemPtr(w.SnapshotIndex).LocalHeaderOffset64();
        if (offset > uint64_t(archive.Size()) || archive.Size() - int64_t(offset) < int64_t(kLocalHeaderSize))
            throw EDZVException(kNativeInvalidArchive, m_fileName);
    }

    // The old tail (at least the old directory) is saved before the archive is truncated, so that a
    // failure can put it back whatever the archive's flavour or origin; beside a file archive it is a
    // durable journal, so that even a killed process or a power loss leaves a way back.
    const int64_t oldSize = archive.Size();
    const bool journaled = !m_inMemory && m_spanningMode == smNone;
    if (journaled) {
        state.Journal = TCommitJournal::Write(m_fileName, archive, state.Truncation);
        state.TailBase = TCommitJournal::kHeaderSize;
    } else if (state.Truncation < oldSize) {
        state.TailName = MakeTempFileName();
        state.Tail = std::make_unique<TFileStream>(state.TailName, kTempFileMode);
        archive.SetPosition(state.Truncation);
        state.Tail->CopyFrom(archive, oldSize - state.Truncation);
    }

    // Files of one block are coded ahead on the worker threads while earlier items are written.
    struct TPrefetchScope {
        std::unique_ptr<TItemPrefetch>& Prefetch;
        ~TPrefetchScope() { Prefetch.reset(); }
    } prefetchScope{m_prefetch};
    if (const unsigned threads = ResolveThreads(m_threads); threads > 1 && m_spanningMode == smNone) {
        try {
            m_prefetch = std::make_unique<TItemPrefetch>(threads);
        } catch (const std::system_error&) {
            // No threads to be had: every item is coded in its turn.
        }
    }
    m_prefetchNext = 0;

    TDZVAction action = fxaIgnore;
    m_commit = &state;
    try {
        archive.SetSize(state.Truncation);
        archive.SetPosition(state.Truncation);
        m_currentVolume.SetFirst(true);
        int32_t i = first;
        while (i < work.Count() && !m_cancelled) {
            const bool isNew = work.ItemPtr(i).IsNew;
            bool done = true;
            action = fxaIgnore;
            if (isNew) {
                PrefetchFrom(i);
                done = WriteChangedItem(i, action);
            }
            else
                CopyItem(i);
            if (action == fxaRetry) continue;
            if (action == fxaAbort || m_cancelled) break;
            if (done) {
                if (isNew) ++m_processedCount;
                ++i;
                continue;
            }
            // Ignored failure: a new item is dropped, a replaced one keeps its old bytes and entry.
            const TDirItem& failed = work.ItemPtr(i);
            if (failed.Operation == poAdd || failed.SnapshotIndex < 0) {
                work.Delete(i);
            } else {
                work.ItemPtr(i).Operation = poUpdate;
                CopyItem(i);
                ++i;
            }
        }
        if (!m_cancelled && action != fxaAbort) {
            // Items written into volumes may have replaced the archive stream: it is asked afresh.
            m_archiveStream->SetPosition(m_archiveStream->Size());
            dir.SaveDirectory(true, m_archiveStream.get());
            // The new directory (in the last volume, when there are several) reaches the disk before the
            // journal goes: that deletion is the commit point. A failing flush rolls back like any failure.
            if (journaled || m_options.FlushBuffers()) m_archiveStream->Flush();
        }
    } catch (...) {
        m_commit = nullptr;
        try {
            RollBack(state);
        } catch (...) {
            AbandonArchive(state);
        }
        throw;
    }
    m_commit = nullptr;

    if (m_cancelled || action == fxaAbort) {
        try {
            RollBack(state);
        } catch (...) {
            AbandonArchive(state);
            throw;
        }
        return;
    }
    state.Discard();
    cancel = false;
    DoOverallProgress(100, op, ppEnd, cancel);
    if (cancel) m_cancelled = true;
}

void TBaseArchiver::RollBack(TCommitState& State) {
    m_dirManager->RestoreSnapshot();
    // A multi-volume archive being created loses the volumes this commit added.
    if (m_spanningMode != smNone) ReturnToFirstVolume();
    RestoreSavedTail(State);
}

void TBaseArchiver::RestoreSavedTail(TCommitState& State) {
    TStream& archive = *m_archiveStream;
    archive.SetSize(State.Truncation);
    archive.SetPosition(State.Truncation);
    if (TFileStream* saved = State.Saved()) {
        saved->SetPosition(State.TailBase);
        archive.CopyFrom(*saved, saved->Size() - State.TailBase);
    }
    if (State.Journal || m_options.FlushBuffers()) archive.Flush();
    State.Discard();
}

void TBaseArchiver::RewriteDirectory() {
    TDZVDirManager& dir = *m_dirManager;
    if (m_inMemory) {
        dir.SaveDirectory(false);
        return;
    }
    // The old directory is journaled like the tail of a commit: a kill while the new one is written
    // leaves the way back.
    TCommitState state;
    state.Truncation = dir.ExistingDirectoryStart();
    state.Journal = TCommitJournal::Write(m_fileName, *m_archiveStream, state.Truncation);
    state.TailBase = TCommitJournal::kHeaderSize;
    try {
        m_archiveStream->SetSize(state.Truncation);
        m_archiveStream->SetPosition(state.Truncation);
        dir.SaveDirectory(true);
        m_archiveStream->Flush();
    } catch (...) {
        try {
            RestoreSavedTail(state);
        } catch (...) {
            AbandonArchive(state);
        }
        throw;
    }
    state.Discard();
}

void TBaseArchiver::AbandonArchive(TCommitState& State) noexcept {
    // The journal is the only whole copy of the old tail now: it stays, and the archive is closed so that
    // nothing writes to it before the next open puts the old bytes back.
    if (State.Journal) State.Journal->Keep();
    State.Discard();
    m_active = false;
    ReleaseArchive();
}

void TBaseArchiver::CopyItem(int Index) {
    if (!m_commit || !m_commit->Saved()) throw EDZVException(kNativeNoSavedTail, m_fileName);
    TDZVDirArray& work = m_dirManager->Directory();
    const TDZVDirArray& snap = m_dirManager->Snapshot();
    TDirItem& w = work.ItemPtr(Index);
    // The old bytes are found by the item's identity, not its name: two items may share a name.
    if (w.SnapshotIndex < 0 || w.SnapshotIndex >= snap.Count()) throw EDZVException(kNativeNoSnapshotItem);
    const TDirItem& s = snap.ItemPtr(w.SnapshotIndex);
    const int64_t oldOffset = int64_t(s.LocalHeaderOffset64());
    if (oldOffset < m_commit->Truncation) throw EDZVException(kNativeNoSnapshotItem);
    if (w.Operation == poUpdate) {
        const int32_t snapshotIndex = w.SnapshotIndex;
        work.SetItem(Index, s);
        work.ItemPtr(Index).SnapshotIndex = snapshotIndex;
    }
    TDirItem& item = work.ItemPtr(Index);

    TStream& archive = *m_archiveStream;
    TFileStream& tail = *m_commit->Saved();
    const int64_t at = oldOffset - m_commit->Truncation + m_commit->TailBase;
    tail.SetPosition(at);
    uint8_t raw[TLocalHeader::Size];
    tail.ReadBuffer(raw, sizeof raw);
    TLEReader r(raw, sizeof raw);
    const TLocalHeader local = TLocalHeader::Read(r);
    // A size from a damaged directory never copies beyond the saved tail.
    if (s.CompressedSize64() > uint64_t(INT64_MAX / 2)) throw EDZVException(kNativeInvalidArchive, m_fileName);
    int64_t length = int64_t(sizeof raw) + local.FileNameLength + local.ExtraFieldLength;
    length += int64_t(s.CompressedSize64());
    // Items that other tools wrote with a trailing data descriptor keep it.
    if (local.Flags & 0x0008) {
        uint8_t sig[4] = {};
        tail.SetPosition(at + length);
        const bool signed_ = tail.Read(sig, 4) == 4 && LoadLE32(sig) == kDataDescriptorSignature;
        length += (signed_ ? 4 : 0) + (s.HasZip64 ? 20 : 12);
    }
    if (at + length > tail.Size()) throw EDZVException(kNativeInvalidArchive, m_fileName);
    item.SetLocalHeaderOffset64(uint64_t(archive.Position()), item.LocalHeaderOffset == kZip64Marker32);
    tail.SetPosition(at);
    archive.CopyFrom(tail, length);
}

}  // namespace sorvel
