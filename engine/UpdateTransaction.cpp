// The update transaction (BeginUpdate/EndUpdate/CancelUpdate), the archive comment and the checks the
// operations share.
#include "engine/BaseArchiver.h"
#include "engine/CommitWriter.h"
#include "engine/EventDispatch.h"
#include "format/Errors.h"

namespace sorvel {

namespace {

// The one refusal of every change of an archive read through a read-only kind (another format).
void RefuseReadOnlyKind(const TBaseArchiver& Engine) {
    // A non-empty ForeignKind marks an archive read through another format; that kind's name goes
    // into the error.
    if (const std::string format = Engine.ForeignKind(); !format.empty())
        throw EDZVException(TNativeError::ForeignReadOnly, Engine.FileName(), {format});
}

}  // namespace

// Lets TCommitWriter reach the engine's directory manager, volumes, event dispatch and naming
// helpers through ICommitHost; it holds only a reference to the engine and lives for one commit
// call.
class TBaseArchiver::TCommitHost final : public ICommitHost {
public:
    explicit TCommitHost(TBaseArchiver& Engine) : E(Engine) {}

    // Dereferences m_dirManager, m_volumes and m_itemWriter, so all three must be set before a
    // commit starts.
    TCommitParts Parts() {
        return {*E.m_dirManager, *E.m_volumes, *E.m_itemWriter, E.m_file,          E.m_options,
                E.m_inMemory,    E.m_threads,  E.m_runCounts,   E.m_lastRunCounts};
    }
    bool CommitOverall(double Progress, TDZVProcessOperation Op, TDZVProgressPhase Phase) override {
        return E.m_events->OverallProgress(Progress, Op, Phase);
    }
    bool CommitFile(const std::string& Name, double Progress, TDZVProcessOperation Op,
                    TDZVProgressPhase Phase) override {
        return E.m_events->FileProgress(Name, Progress, Op, Phase);
    }
    TDZVAction CommitFailure(const std::string& Name, TDZVProcessOperation Op, int NativeError, int ErrorCode,
                             const std::string& Message) override {
        return E.m_events->ProcessFileFailure(Name, Op, NativeError, ErrorCode, Message);
    }
    std::string CommitTempFileName() const override { return E.MakeTempFileName(); }
    TItemDataSettings CommitItemSettings() const override { return E.ItemDataSettings(); }
    void CommitMethodCode() override { E.UpdateMethodCode(); }
    // Marks the engine closed before releasing the archive, so that CheckActive refuses later
    // calls; being noexcept, it cannot raise a second error while a commit is failing.
    void CloseAbandoned() noexcept override {
        E.m_active = false;
        E.ReleaseArchive();
    }

private:
    TBaseArchiver& E;
};


void TBaseArchiver::CheckActive() const {
    if (!m_active) throw EDZVException(TNativeError::NotOpen, m_file.FileName);
}

// Nested updates raise m_updateCount, so any open level, not only the outermost, refuses here.
void TBaseArchiver::CheckNoUpdate() const {
    if (m_updateCount > 0) throw EDZVException(TNativeError::UpdateRunning, m_file.FileName);
}

void TBaseArchiver::CheckMultiVolumeModification() const {
    if (m_file.SpanningMode == smNone || !m_dirManager) return;
    // A commit could only copy unchanged items to the current volume, so a multi-volume archive is
    // written in one update: what it held when the update began must be nothing.
    const TDZVDirArray& held = m_updateCount > 0 ? m_dirManager->Snapshot() : m_dirManager->Directory();
    if (held.Count() > 0) throw EDZVException(TNativeError::MultiVolumeModification, m_file.FileName);
}

// Only the outermost call opens, checks and snapshots; nested calls just count. The checks run
// before the increment, so a refusal leaves the count at 0. Example: Begin, Begin, End, End gives
// counts 1, 2, 1, and the last End commits.
void TBaseArchiver::BeginUpdate() {
    if (m_updateCount == 0) {
        if (!m_active) OpenArchive();
        RefuseReadOnlyKind(*this);
        if ((m_file.OpenMode & 3) == 0) throw EDZVException(TNativeError::ReadOnly, m_file.FileName);
        m_dirManager->TakeSnapshot();
    }
    ++m_updateCount;
}

void TBaseArchiver::EndUpdate() {
    // Surplus Ends are ignored; at count 1 CommitUpdate zeroes the count itself instead of the
    // decrement.
    if (m_updateCount <= 0) return;
    if (m_updateCount == 1)
        CommitUpdate();
    else
        --m_updateCount;
}

void TBaseArchiver::CommitUpdate() {
    if (m_updateCount <= 0) return;
    // The count is zeroed before the writer runs, so when Run raises the update is already over;
    // the CancelUpdate from TUpdateScope's destructor then returns early and does not restore the
    // snapshot.
    m_updateCount = 0;
    TCommitHost host(*this);
    TCommitWriter(host, host.Parts()).Run();
}

void TBaseArchiver::CancelUpdate() {
    if (m_updateCount <= 0) return;
    // A cancel ends every nesting level at once.
    m_updateCount = 0;
    // Whatever the failed operation entered is dropped, so that no later commit writes half of it.
    if (m_dirManager) m_dirManager->RestoreSnapshot();
}

std::string TBaseArchiver::ArchiveComment() const {
    // Gives an empty string, not an error, when no archive is open.
    return m_active && m_dirManager ? m_dirManager->ArchiveComment() : std::string();
}

void TBaseArchiver::SetArchiveComment(const std::string& Value) {
    CheckActive();
    CheckMultiVolumeModification();
    RefuseReadOnlyKind(*this);
    // Within an update the new comment waits for the commit; on a spanned archive it is changed
    // only in the directory held in memory.
    if (m_updateCount > 0 || m_file.SpanningMode != smNone) {
        m_dirManager->SetArchiveComment(Value);
        return;
    }
    // An archive held in memory may take a comment even when it was not opened for writing.
    if ((m_file.OpenMode & 3) == 0 && !m_inMemory) throw EDZVException(TNativeError::ReadOnly, m_file.FileName);
    const std::string old = m_dirManager->ArchiveComment();
    m_dirManager->SetArchiveComment(Value);
    try {
        TCommitHost host(*this);
        TCommitWriter(host, host.Parts()).RewriteDirectory();
    } catch (...) {
        // The old comment goes back so the directory in memory matches the file again;
        // m_dirManager is tested again before it is used.
        if (m_dirManager) m_dirManager->SetArchiveComment(old);
        throw;
    }
}

}  // namespace sorvel
