// The item loop of the mask-driven operations (extraction and deletion): confirmation, the per-item
// operation, failure actions and progress, under the engine lock. An extraction's own state lives in its
// TExtractionRun, which the engine answers as its host.
#include <algorithm>
#include <mutex>
#include <optional>

#include "engine/BaseArchiver.h"
#include "engine/ExtractionRun.h"
#include "engine/ItemData.h"
#include "format/Errors.h"
#include "format/StoredNames.h"
#include "platform/EngineLock.h"
#include "platform/Paths.h"

namespace sorvel {

void TBaseArchiver::ProcessItems(TDZVProcessOperation Op) {
    std::lock_guard<std::recursive_mutex> lock(EngineLock());
    CheckActive();
    TDZVDirArray& directory = m_dirManager->Directory();
    TCountedRun counted(m_runCounts, m_lastRunCounts);
    TRunCounts& counts = counted.Counts();
    for (int32_t i = 0; i < directory.Count(); ++i)
        if (std::as_const(directory).ItemPtr(i).Marked) ++counts.Total;

    std::optional<TExtractionRun> run;
    if (Op == poExtract) {
        TExtractionSettings settings;
        settings.ArchiveName = m_fileName;
        settings.TargetDir = IncludeTrailingPathDelimiter(AbsoluteDirectory(m_baseDir));
        settings.Threads = ResolveThreads(m_threads);
        settings.SingleFile = m_spanningMode == smNone;
        run.emplace(static_cast<IExtractionHost&>(*this), settings, *m_itemReader, *ArchiveStream(), counts);
    }

    // A Cancel answered in any progress event, or an Abort, ends the run and cancels the update.
    bool stopped = run && !ReportOverall(0, Op, ppStart);
    if (stopped) {
        CancelUpdate();
        return;
    }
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
    if (run && !run->Finish()) stopped = true;
    if (run && !ReportOverall(100, Op, ppEnd)) stopped = true;
    if (stopped) CancelUpdate();
}

TBaseArchiver::TItemStep TBaseArchiver::ProcessItem(int32_t Index, TDZVProcessOperation Op, TExtractionRun* Run,
                                                    TRunCounts& Counts) {
    TDZVDirArray& directory = m_dirManager->Directory();
    const std::string stored = std::as_const(directory).ItemPtr(Index).FileName;
    std::string name = stored;
    std::replace(name.begin(), name.end(), '/', PathDelim);
    for (;;) {
        try {
            bool confirm = false;
            DoConfirmProcessFile(name, Op, confirm);
            if (!confirm) return TItemStep::Next;
            if (!Run) {
                directory.Delete(Index);
                ++Counts.Processed;
                return TItemStep::Again;
            }
            if (!ReportFile(stored, 0, Op, ppStart)) return TItemStep::Stop;
            const TExtractResult result = Run->Extract(Index);
            const bool goOn = ReportFile(stored, 100, Op, ppEnd);
            ++Counts.Processed;
            return goOn && result != TExtractResult::Cancelled ? TItemStep::Next : TItemStep::Stop;
        } catch (const EDZVException& e) {
            TDZVAction action = fxaIgnore;
            DoProcessFileFailure(name, Op, e.NativeError(), e.ErrorCode(), e.what(), action);
            if (action == fxaRetry) continue;
            return action == fxaAbort ? TItemStep::Stop : TItemStep::Next;
        }
    }
}

}  // namespace sorvel
