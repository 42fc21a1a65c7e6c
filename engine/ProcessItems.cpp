// The item loop of the mask-driven operations (extraction and deletion): confirmation, the per-item
// operation, failure actions and progress, under the engine lock. An extraction's own state lives in its
// TExtractionRun, which the engine answers as its host.
#include <algorithm>
#include <mutex>
#include <optional>

#include "engine/BaseArchiver.h"
#include "engine/EventDispatch.h"
#include "engine/ExtractionRun.h"
#include "engine/ItemData.h"
#include "format/Errors.h"
#include "format/StoredNames.h"
#include "platform/EngineLock.h"
#include "platform/Paths.h"

namespace sorvel {

// The engine as an extraction run's host: its items, options and password, the events and questions of
// one item.
class TBaseArchiver::TExtractionHost final : public IExtractionHost {
public:
    // The host keeps a reference to the engine, so it must not outlive it; ProcessItems makes it
    // on its own stack next to the run that uses it.
    explicit TExtractionHost(TBaseArchiver& Engine) : E(Engine) {}

    const TDZVDirArray& RunItems() const override { return E.m_dirManager->Directory(); }
    const TDZVOptions& RunOptions() const override { return E.m_options; }
    TDZVOverwriteMode RunOverwriteMode() const override {
        return E.m_events->OverwriteMode(E.m_options.OverwriteMode());
    }
    const std::string& RunPassword() const override { return E.m_password; }
    void AskExtractFile(std::string& Name, uint32_t& Attributes, const std::string& Comment) override {
        E.m_events->ExtractFile(Name, Attributes, Comment);
    }
    bool AskOverwrite(const std::string& Relative, std::string& Dest) override {
        return E.m_events->ConfirmOverwrite(Relative, Dest);
    }
    // Nothing is read but the item's encryption header.
    bool AskItemPassword(int32_t Index) override {
        // Each pass tests the engine's current password against the item's encryption header. A
        // refused one goes to the Password event under the platform-separator name, and the event
        // may replace m_password. The new password then stays in the engine, so later items try it
        // first. The loop ends only on a match (true) or when the event declines (false).
        for (;;) {
            if (E.CheckItemPassword(Index, E.m_password)) return true;
            const std::string name = E.m_dirManager->Directory().ItemPtr(Index).FileName;
            if (!E.m_events->Password(ToPlatformSeparators(name), E.m_password)) return false;
        }
    }
    bool PasswordOpensItem(int32_t Index) override { return E.CheckItemPassword(Index, E.m_password); }
    void TellProblem(const std::string& Name, const std::string& Message) override {
        E.ReportSourceProblem(Name, Message, poExtract);
    }
    // The exception is built only to get its native error, code and message for the failure event;
    // any answer but Abort (Retry included) lets the run go on.
    bool TellFileLost(const std::string& Path) override {
        const EDZVException e(TNativeError::CannotCreateFile, E.m_file.FileName, {Path});
        return E.m_events->ProcessFileFailure(Path, poExtract, e.NativeError(), e.ErrorCode(), e.PlainMessage()) !=
               fxaAbort;
    }
    TExtractResult DecodeInto(int32_t Index, TStream& Output) override { return E.DecodeItem(Index, Output); }

private:
    TBaseArchiver& E;
};

void TBaseArchiver::ProcessItems(TDZVProcessOperation Op) {
    // The mutex is recursive, so an event handler on the same thread may call back into the engine
    // during the run.
    std::lock_guard<std::recursive_mutex> lock(EngineLock());
    CheckActive();
    TDZVDirArray& directory = m_dirManager->Directory();
    TCountedRun counted(m_runCounts, m_lastRunCounts);
    TRunAnswersScope answers(m_events->RunAnswers());
    TRunCounts& counts = counted.Counts();
    // Total is the count of marked items taken before any item is handled, so deletions that
    // shrink the directory leave it unchanged.
    for (int32_t i = 0; i < directory.Count(); ++i)
        if (std::as_const(directory).ItemPtr(i).Marked) ++counts.Total;

    TExtractionHost host(*this);
    // Only extraction has a run; deletion passes nullptr to ProcessItem, gets no start or end
    // progress, and calls neither BeforeItem nor AfterItem.
    std::optional<TExtractionRun> run;
    if (Op == poExtract) {
        TExtractionSettings settings;
        settings.ArchiveName = m_file.FileName;
        settings.TargetDir = IncludeTrailingPathDelimiter(AbsoluteDirectory(m_baseDir));
        settings.Threads = ResolveThreads(m_threads);
        settings.SingleFile = m_file.SpanningMode == smNone;
        run.emplace(host, settings, *m_itemReader, *ArchiveStream(), counts);
    }

    // A Cancel answered in any progress event, or an Abort, ends the run and cancels the update.
    bool stopped = run && !m_events->OverallProgress(0, Op, ppStart);
    if (stopped) {
        CancelUpdate();
        return;
    }
    // i stays put on Again: deleting item i moves the next one to i. Example: with items 1 and 2
    // marked, deleting 1 brings the old item 2 to index 1, which is then checked again.
    for (int32_t i = 0; i < directory.Count() && !stopped;) {
        if (!std::as_const(directory).ItemPtr(i).Marked) {
            ++i;
            continue;
        }
        if (run) run->BeforeItem(i);
        switch (ProcessItem(i, Op, run ? &*run : nullptr, counts)) {
            case TItemStep::Next: ++i; break;
            case TItemStep::Again: break;
            case TItemStep::Stop: stopped = true; break;
        }
        if (run && !run->AfterItem()) stopped = true;
    }
    // Finish and the end progress still run after an earlier stop, so the run always closes; a
    // false from either also cancels.
    if (run && !run->Finish()) stopped = true;
    if (run && !m_events->OverallProgress(100, Op, ppEnd)) stopped = true;
    if (stopped) CancelUpdate();
}

TBaseArchiver::TItemStep TBaseArchiver::ProcessItem(int32_t Index, TDZVProcessOperation Op, TExtractionRun* Run,
                                                    TRunCounts& Counts) {
    TDZVDirArray& directory = m_dirManager->Directory();
    const std::string stored = std::as_const(directory).ItemPtr(Index).FileName;
    std::string name = stored;
    // Only the name given to the confirmation and failure events uses platform separators;
    // progress events get the stored name.
    std::replace(name.begin(), name.end(), '/', PathDelim);
    for (;;) {
        try {
            // A declined item is left unmarked-off and uncounted, and the loop goes to the next
            // one.
            if (!m_events->ConfirmProcessFile(name, Op)) return TItemStep::Next;
            if (!Run) {
                directory.Delete(Index);
                ++Counts.Processed;
                return TItemStep::Again;
            }
            if (!m_events->FileProgress(stored, 0, Op, ppStart)) return TItemStep::Stop;
            const TExtractResult result = Run->Extract(Index);
            const bool goOn = m_events->FileProgress(stored, 100, Op, ppEnd);
            // Processed counts the item even when its result is Cancelled or the end progress asks
            // to stop.
            ++Counts.Processed;
            return goOn && result != TExtractResult::Cancelled ? TItemStep::Next : TItemStep::Stop;
        } catch (const EDZVException& e) {
            const TDZVAction action =
                m_events->ProcessFileFailure(name, Op, e.NativeError(), e.ErrorCode(), e.PlainMessage());
            // Retry runs the whole step again, including the confirmation question.
            if (action == fxaRetry) continue;
            return action == fxaAbort ? TItemStep::Stop : TItemStep::Next;
        }
    }
}

}  // namespace sorvel
