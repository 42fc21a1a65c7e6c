// The commit that ends an update transaction: everything in front of the first changed item stays, the
// rest of the file is saved (a journal beside a file archive), the archive is truncated there and rebuilt
// item by item (new items written, unchanged ones copied back), then a new directory. Cancel, abort or an
// exception put the archive back byte for byte.
#include "engine/CommitWriter.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <system_error>

#include "engine/BaseArchiver.h"
#include "engine/CommitJournal.h"
#include "engine/ItemPrefetch.h"
#include "engine/TruncationPoint.h"
#include "engine/VolumeWriter.h"
#include "format/Errors.h"
#include "format/LocalHeader.h"
#include "platform/ByteOrder.h"
#include "platform/FileStream.h"
#include "platform/Files.h"

namespace sorvel {

namespace {
constexpr uint32_t kDataDescriptorSignature = 0x08074B50;
// The saved tail lives in a file that MakeTempFileName created private; it is opened again without
// following a link.
constexpr uint16_t kTempFileMode = fm::OpenReadWrite | fm::ShareExclusive | fm::NoFollow;
// The write-back of a flushed commit's archive starts after each this many bytes.
constexpr uint64_t kWriteBehindBytes = 1u << 20;

}  // namespace

// The saved tail of the archive: its bytes from the truncation point to the old end, in the commit
// journal beside a file archive, else (in-memory and new multi-volume archives) in a temporary file.
struct TCommitWriter::TSavedTail {
    int64_t Truncation = 0;
    std::unique_ptr<TCommitJournal> Journal;
    std::string TailName;
    std::unique_ptr<TFileStream> Tail;
    int64_t TailBase = 0;  // where the saved bytes start in Tail

    TFileStream* Saved() { return Journal ? &Journal->Content() : Tail.get(); }
    ~TSavedTail() { Discard(); }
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

TCommitWriter::TCommitWriter(ICommitHost& Host, const TCommitParts& Parts) : m_host(Host), m_parts(Parts) {}

TCommitWriter::~TCommitWriter() = default;

TStream& TCommitWriter::Archive() { return *m_parts.Volumes.Stream(); }

void TCommitWriter::Run() {
    TCountedRun counted(m_parts.RunningCounts, m_parts.LastCounts);
    m_counts = &counted.Counts();
    TDZVDirManager& dir = m_parts.Directory;
    TDZVDirArray& work = dir.Directory();
    const TDZVDirArray& snap = dir.Snapshot();

    TDZVProcessOperation op = poDelete;
    for (int32_t i = 0; i < work.Count(); ++i) {
        if (!work.ItemPtr(i).IsNew) continue;
        if (m_counts->Total == 0) op = TDZVProcessOperation(work.ItemPtr(i).Operation);
        ++m_counts->Total;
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
    if (m_parts.File.SpanningMode != smNone && snap.Count() > 0) {
        const bool unchanged = first == work.Count() && first == snap.Count();
        dir.RestoreSnapshot();
        if (unchanged) return;
        throw EDZVException(TNativeError::MultiVolumeModification, m_parts.File.FileName);
    }

    if (!m_host.CommitOverall(0, op, ppStart)) {
        // Nothing was touched; the collected changes are dropped so that no later commit writes them.
        dir.RestoreSnapshot();
        return;
    }

    TStream& archive = Archive();
    m_tail = std::make_unique<TSavedTail>();
    const int64_t directoryStart = snap.Count() > 0 ? dir.ExistingDirectoryStart() : archive.Size();
    m_tail->Truncation = TruncationPoint(snap, first, directoryStart, std::min(dir.StubOffset(), archive.Size()));
    // Offsets beyond the file belong to a damaged directory: nothing is touched for it, neither for an item
    // that would have to be copied from there.
    if (m_tail->Truncation > archive.Size()) throw EDZVException(TNativeError::InvalidArchive, m_parts.File.FileName);
    for (int32_t i = first; i < work.Count(); ++i) {
        const TDirItem& w = work.ItemPtr(i);
        if (w.IsNew || w.SnapshotIndex < 0 || w.SnapshotIndex >= snap.Count()) continue;
        const uint64_t offset = snap.ItemPtr(w.SnapshotIndex).LocalHeaderOffset64();
        if (offset > uint64_t(archive.Size()) || archive.Size() - int64_t(offset) < int64_t(kLocalHeaderSize))
            throw EDZVException(TNativeError::InvalidArchive, m_parts.File.FileName);
    }

    // The old tail (at least the old directory) is saved before the archive is truncated, so that a
    // failure can put it back whatever the archive's flavour or origin; beside a file archive it is a
    // durable journal, so that even a killed process or a power loss leaves a way back.
    const int64_t oldSize = archive.Size();
    // A new archive not yet in place needs none: a crash leaves it without a name.
    if (!m_parts.InMemory && m_parts.File.SpanningMode == smNone && !m_parts.Volumes.WritingNew()) {
        m_tail->Journal = TCommitJournal::Write(m_parts.File.FileName, archive, m_tail->Truncation);
        m_tail->TailBase = TCommitJournal::kHeaderSize;
    } else if (m_tail->Truncation < oldSize) {
        m_tail->TailName = m_host.CommitTempFileName();
        m_tail->Tail = std::make_unique<TFileStream>(m_tail->TailName, kTempFileMode);
        archive.SetPosition(m_tail->Truncation);
        m_tail->Tail->CopyFrom(archive, oldSize - m_tail->Truncation);
    }

    // A commit ends with a flush of the archive: its write-back starts while it is written, so that the flush
    // waits only for the last of it.
    struct TWriteBehindScope {
        THandleStream* File = nullptr;
        ~TWriteBehindScope() {
            if (File) File->WriteBehind(0);
        }
    } writeBehind;
    if (m_tail->Journal || m_parts.Options.FlushBuffers()) {
        writeBehind.File = dynamic_cast<THandleStream*>(&archive);
        if (writeBehind.File) writeBehind.File->WriteBehind(kWriteBehindBytes);
    }

    // Files of up to a few blocks are coded ahead on the worker threads while earlier items are written.
    if (const unsigned threads = ResolveThreads(m_parts.Threads); threads > 1 && m_parts.File.SpanningMode == smNone) {
        try {
            m_prefetch = std::make_unique<TItemPrefetch>(threads);
        } catch (const std::system_error&) {
            // No threads to be had: every item is coded in its turn.
        }
    }

    TCommitOutcome outcome = TCommitOutcome::Written;
    try {
        outcome = WriteItems(first);
    } catch (...) {
        try {
            RollBack();
        } catch (...) {
            Abandon();
        }
        throw;
    }
    if (outcome != TCommitOutcome::Written) {
        try {
            RollBack();
        } catch (...) {
            Abandon();
            throw;
        }
        return;
    }
    m_tail->Discard();
    // A new archive gets its name (its volumes theirs) only now that it is complete.
    m_parts.Volumes.PublishNew();
    // The archive is written: a cancel answered now changes nothing.
    m_host.CommitOverall(100, op, ppEnd);
}

TCommitOutcome TCommitWriter::WriteItems(int32_t First) {
    TDZVDirArray& work = m_parts.Directory.Directory();
    Archive().SetSize(m_tail->Truncation);
    Archive().SetPosition(m_tail->Truncation);
    m_parts.Volumes.Current().SetFirst(true);
    // A split ZIP archive begins with the splitting signature: ZIP tools expect it of the first volume.
    if (m_tail->Truncation == 0 && m_parts.File.SpanningMode != smNone && !m_parts.Directory.IsNativeArchive()) {
        uint8_t signature[4];
        StoreLE32(signature, kZipSplitSignature);
        Archive().WriteBuffer(signature, sizeof signature);
    }
    for (int32_t i = First; i < work.Count();) {
        const bool isNew = work.ItemPtr(i).IsNew;
        TCommitOutcome outcome = TCommitOutcome::Written;
        if (isNew) {
            PrefetchFrom(i);
            outcome = WriteChangedItem(i);
        } else {
            CopyItem(i);
        }
        switch (outcome) {
            case TCommitOutcome::Written:
                if (isNew) ++m_counts->Processed;
                ++i;
                break;
            case TCommitOutcome::Retry: break;
            case TCommitOutcome::Failed:
                // A new item is dropped, a replaced one keeps its old bytes and entry.
                if (work.ItemPtr(i).Operation == poAdd || work.ItemPtr(i).SnapshotIndex < 0) {
                    work.Delete(i);
                } else {
                    work.ItemPtr(i).Operation = poUpdate;
                    CopyItem(i);
                    ++i;
                }
                break;
            case TCommitOutcome::Abort:
            case TCommitOutcome::Cancelled: return outcome;
        }
    }
    // Items written into volumes may have replaced the archive stream, and so may the directory (the last
    // volume gets its final name): it is asked afresh each time.
    Archive().SetPosition(Archive().Size());
    m_parts.Directory.SaveDirectory(TDirectoryPlace::AtEnd, &Archive());
    // The new directory (in the last volume, when there are several) reaches the disk before the journal
    // goes: that deletion is the commit point. A failing flush rolls back like any failure.
    if (m_tail->Journal || m_parts.Options.FlushBuffers()) Archive().Flush();
    return TCommitOutcome::Written;
}

void TCommitWriter::RollBack() {
    m_parts.Directory.RestoreSnapshot();
    m_parts.Volumes.AbandonNew();
    // A multi-volume archive being created loses the volumes this commit added.
    if (m_parts.File.SpanningMode != smNone) m_parts.Volumes.ReturnToFirstVolume();
    RestoreSavedTail();
}

void TCommitWriter::RestoreSavedTail() {
    TStream& archive = Archive();
    archive.SetSize(m_tail->Truncation);
    archive.SetPosition(m_tail->Truncation);
    if (TFileStream* saved = m_tail->Saved()) {
        saved->SetPosition(m_tail->TailBase);
        archive.CopyFrom(*saved, saved->Size() - m_tail->TailBase);
    }
    if (m_tail->Journal || m_parts.Options.FlushBuffers()) archive.Flush();
    m_tail->Discard();
}

void TCommitWriter::RewriteDirectory() {
    TDZVDirManager& dir = m_parts.Directory;
    if (m_parts.InMemory || m_parts.Volumes.WritingNew()) {
        dir.SaveDirectory(TDirectoryPlace::OverOld);
        return;
    }
    // The old directory is journaled like the tail of a commit: a kill while the new one is written
    // leaves the way back.
    m_tail = std::make_unique<TSavedTail>();
    m_tail->Truncation = dir.ExistingDirectoryStart();
    m_tail->Journal = TCommitJournal::Write(m_parts.File.FileName, Archive(), m_tail->Truncation);
    m_tail->TailBase = TCommitJournal::kHeaderSize;
    try {
        Archive().SetSize(m_tail->Truncation);
        Archive().SetPosition(m_tail->Truncation);
        dir.SaveDirectory(TDirectoryPlace::AtEnd);
        Archive().Flush();
    } catch (...) {
        try {
            RestoreSavedTail();
        } catch (...) {
            Abandon();
        }
        throw;
    }
    m_tail->Discard();
}

void TCommitWriter::Abandon() noexcept {
    // The journal is the only whole copy of the old tail now: it stays, and the archive is closed so that
    // nothing writes to it before the next open puts the old bytes back.
    if (m_tail->Journal) m_tail->Journal->Keep();
    m_tail->Discard();
    m_host.CloseAbandoned();
}

void TCommitWriter::CopyItem(int32_t Index) {
    if (!m_tail || !m_tail->Saved()) throw EDZVException(TNativeError::NoSavedTail, m_parts.File.FileName);
    TDZVDirArray& work = m_parts.Directory.Directory();
    const TDZVDirArray& snap = m_parts.Directory.Snapshot();
    TDirItem& w = work.ItemPtr(Index);
    // The old bytes are found by the item's identity, not its name: two items may share a name.
    if (w.SnapshotIndex < 0 || w.SnapshotIndex >= snap.Count()) throw EDZVException(TNativeError::NoSnapshotItem);
    const TDirItem& s = snap.ItemPtr(w.SnapshotIndex);
    const int64_t oldOffset = int64_t(s.LocalHeaderOffset64());
    if (oldOffset < m_tail->Truncation) throw EDZVException(TNativeError::NoSnapshotItem);
    if (w.Operation == poUpdate) {
        const int32_t snapshotIndex = w.SnapshotIndex;
        work.SetItem(Index, s);
        work.ItemPtr(Index).SnapshotIndex = snapshotIndex;
    }
    TDirItem& item = work.ItemPtr(Index);

    TStream& archive = Archive();
    TFileStream& tail = *m_tail->Saved();
    const int64_t at = oldOffset - m_tail->Truncation + m_tail->TailBase;
    tail.SetPosition(at);
    uint8_t raw[TLocalHeader::Size];
    tail.ReadBuffer(raw, sizeof raw);
    TLEReader r(raw, sizeof raw);
    const TLocalHeader local = TLocalHeader::Read(r);
    // A size from a damaged directory never copies beyond the saved tail.
    if (s.CompressedSize64() > uint64_t(INT64_MAX / 2)) throw EDZVException(TNativeError::InvalidArchive, m_parts.File.FileName);
    int64_t length = int64_t(sizeof raw) + local.FileNameLength + local.ExtraFieldLength;
    length += int64_t(s.CompressedSize64());
    // Items that other tools wrote with a trailing data descriptor keep it.
    if (local.Flags & 0x0008) {
        uint8_t sig[4] = {};
        tail.SetPosition(at + length);
        const bool signed_ = tail.Read(sig, 4) == 4 && LoadLE32(sig) == kDataDescriptorSignature;
        length += (signed_ ? 4 : 0) + (s.HasZip64 ? 20 : 12);
    }
    if (at + length > tail.Size()) throw EDZVException(TNativeError::InvalidArchive, m_parts.File.FileName);
    item.SetLocalHeaderOffset64(uint64_t(archive.Position()), item.LocalHeaderOffset == kZip64Marker32);
    tail.SetPosition(at);
    archive.CopyFrom(tail, length);
}

}  // namespace sorvel
