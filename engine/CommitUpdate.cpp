// The commit that ends an update transaction: everything in front of the first changed item stays, the
// rest of the file is saved to a temporary file, the archive is truncated there and rebuilt item by
// item (new items written, unchanged ones copied back), then a new directory. Cancel, abort or an
// exception put the archive back byte for byte.
#include <memory>

#include "engine/BaseArchiver.h"
#include "engine/CommitJournal.h"
#include "format/Errors.h"
#include "format/LocalHeader.h"
#include "platform/ByteOrder.h"
#include "platform/Files.h"

namespace sorvel {

namespace {
constexpr int kNativeNoSavedTail = 6;
constexpr int kNativeNoSnapshotItem = 7;
constexpr int kNativeMultiVolumeModification = 52;
constexpr uint32_t kDataDescriptorSignature = 0x08074B50;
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
        if (work.ItemPtr(i).IsNew || work.ItemPtr(i).FileName != snap.ItemPtr(i).FileName) {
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
    if (first < snap.Count())
        state.Truncation = int64_t(snap.ItemPtr(first).LocalHeaderOffset64());
    else if (snap.Count() > 0)
        state.Truncation = dir.ExistingDirectoryStart();
    else
        state.Truncation = std::min(dir.StubOffset(), archive.Size());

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
        state.Tail = std::make_unique<TFileStream>(state.TailName, fm::Create);
        archive.SetPosition(state.Truncation);
        state.Tail->CopyFrom(archive, oldSize - state.Truncation);
    }
    archive.SetSize(state.Truncation);
    archive.SetPosition(state.Truncation);
    m_currentVolume.SetFirst(true);

    TDZVAction action = fxaIgnore;
    m_commit = &state;
    try {
        int32_t i = first;
        while (i < work.Count() && !m_cancelled) {
            const bool isNew = work.ItemPtr(i).IsNew;
            bool done = true;
            action = fxaIgnore;
            if (isNew)
                done = WriteChangedItem(i, action);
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
        }
    } catch (...) {
        m_commit = nullptr;
        RollBack(state);
        throw;
    }
    m_commit = nullptr;

    if (m_cancelled || action == fxaAbort) {
        RollBack(state);
        return;
    }
    // The new directory reaches the disk before the journal goes: that deletion is the commit point.
    if (journaled || m_options.FlushBuffers()) m_archiveStream->Flush();  // the last volume, when there are several
    state.Discard();
    cancel = false;
    DoOverallProgress(100, op, ppEnd, cancel);
    if (cancel) m_cancelled = true;
}

void TBaseArchiver::RollBack(TCommitState& State) {
    m_dirManager->RestoreSnapshot();
    // A multi-volume archive being created loses the volumes this commit added.
    if (m_spanningMode != smNone) ReturnToFirstVolume();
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
    int64_t length = int64_t(sizeof raw) + local.FileNameLength + local.ExtraFieldLength + int64_t(s.CompressedSize64());
    // Items that other tools wrote with a trailing data descriptor keep it.
    if (local.Flags & 0x0008) {
        uint8_t sig[4] = {};
        tail.SetPosition(at + length);
        const bool signed_ = tail.Read(sig, 4) == 4 && LoadLE32(sig) == kDataDescriptorSignature;
        length += (signed_ ? 4 : 0) + (s.HasZip64 ? 20 : 12);
    }
    item.SetLocalHeaderOffset64(uint64_t(archive.Position()), item.LocalHeaderOffset == kZip64Marker32);
    tail.SetPosition(at);
    archive.CopyFrom(tail, length);
}

}  // namespace sorvel
