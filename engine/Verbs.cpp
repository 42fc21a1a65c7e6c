// The verbs with a request and a result: each puts its request into the engine's settings for its run,
// has the event dispatch record what the run's events and questions say (failures, skips, kept files,
// the progress's cancel) and gives the settings back, whatever way the run ends.
#include <optional>
#include <utility>
#include <vector>

#include "engine/BaseArchiver.h"
#include "engine/EventDispatch.h"
#include "engine/PasswordCheck.h"
#include "format/Errors.h"
#include "platform/NullStream.h"

namespace sorvel {

namespace {

// What an inner verb recorded, taken into the RecordRun around it.
void TakeIn(TRunResult& Outer, const TRunResult& Inner) {
    Outer.Failures.insert(Outer.Failures.end(), Inner.Failures.begin(), Inner.Failures.end());
    Outer.Skipped.insert(Outer.Skipped.end(), Inner.Skipped.begin(), Inner.Skipped.end());
    Outer.Kept.insert(Outer.Kept.end(), Inner.Kept.begin(), Inner.Kept.end());
    Outer.Cancelled = Outer.Cancelled || Inner.Cancelled;
    Outer.Aborted = Outer.Aborted || Inner.Aborted;
}

}  // namespace

// The engine's settings a verb replaces for its run, and the record of the run; an inner verb (started by
// a handler of an outer run) records into its own, and a RecordRun around it takes that in as well.
class TBaseArchiver::TVerbScope {
public:
    explicit TVerbScope(TBaseArchiver& Engine)
        : E(Engine),
          m_baseDir(Engine.m_baseDir),
          m_fileMasks(Engine.m_fileMasks),
          m_exclusionMasks(Engine.m_exclusionMasks),
          m_extractCorrupted(Engine.m_extractCorruptedFiles),
          m_outer(Engine.m_events->RunResult()) {
        m_options.Assign(Engine.m_options);
        E.m_events->RunResult() = &m_result;
    }
    ~TVerbScope() {
        E.m_events->RunResult() = m_outer;
        if (m_outer && m_outer == E.m_events->RunCollector()) TakeIn(*m_outer, m_result);
        E.m_baseDir = std::move(m_baseDir);
        E.m_fileMasks = std::move(m_fileMasks);
        E.m_exclusionMasks = std::move(m_exclusionMasks);
        E.m_options.Assign(m_options);
        E.m_extractCorruptedFiles = m_extractCorrupted;
    }
    TVerbScope(const TVerbScope&) = delete;
    TVerbScope& operator=(const TVerbScope&) = delete;

    // The items the run set out to do and did.
    TRunResult Result() {
        m_result.Total = E.m_lastRunCounts.Total;
        m_result.Done = E.m_lastRunCounts.Processed;
        return m_result;  // a copy: the record goes on to a RecordRun around the verb when the scope ends
    }
    TRunResult& Record() { return m_result; }

    // The selection as the engine's masks; the indices to take instead of them (every item when neither
    // masks nor indices are given), or nothing.
    std::optional<std::vector<int32_t>> Select(const TItemSelection& Items) {
        E.m_fileMasks = Items.Masks;
        E.m_exclusionMasks = Items.Exclusions;
        if (Items.Indices) return Items.Indices;
        if (!Items.Masks.empty()) return std::nullopt;
        E.CheckActive();
        std::vector<int32_t> all(size_t(E.m_dirManager->Directory().Count()));
        for (size_t i = 0; i < all.size(); ++i) all[i] = int32_t(i);
        return all;
    }

private:
    TBaseArchiver& E;
    std::string m_baseDir;
    std::vector<std::string> m_fileMasks;
    std::vector<std::string> m_exclusionMasks;
    TDZVOptions m_options;
    bool m_extractCorrupted;
    TRunResult m_result;
    TRunResult* m_outer;
};

void TBaseArchiver::RecordRun(TRunResult& Record, const std::function<void()>& Work) {
    TRunResult*& slot = m_events->RunResult();
    TRunResult*& collector = m_events->RunCollector();
    // Whatever way Work ends, a RecordRun around this one takes in what it recorded.
    struct TRestore {
        TRunResult& Record;
        TRunResult*& Slot;
        TRunResult*& Collector;
        TRunResult* OuterSlot;
        TRunResult* OuterCollector;
        ~TRestore() {
            Slot = OuterSlot;
            Collector = OuterCollector;
            if (OuterSlot && OuterSlot == OuterCollector) TakeIn(*OuterSlot, Record);
        }
    } restore{Record, slot, collector, slot, collector};
    slot = collector = &Record;
    Work();
    Record.Total = m_lastRunCounts.Total;
    Record.Done = m_lastRunCounts.Processed;
}

void TBaseArchiver::ReportSourceProblem(const std::string& FileName, const std::string& Message,
                                       TDZVProcessOperation Op) {
    const TDZVAction action = m_events->ProcessFileFailure(
        FileName, Op, int(TNativeError::ItemLeftOut), EDZVException::ErrorCodeFor(int(TNativeError::ItemLeftOut)), Message);
    if (action == fxaAbort) throw EDZVException(TNativeError::ItemLeftOut, m_file.FileName, {FileName});
}

TRunResult TBaseArchiver::Extract(const TExtractRequest& Request) {
    TVerbScope scope(*this);
    const std::optional<std::vector<int32_t>> indices = scope.Select(Request.Items);
    m_baseDir = Request.TargetDir;
    m_options.Assign(Request.Options);
    m_extractCorruptedFiles = Request.ExtractCorrupted;
    if (indices)
        ExtractItems(*indices);
    else
        ExtractFiles();
    return scope.Result();
}

TRunResult TBaseArchiver::Add(const TAddRequest& Request) {
    TVerbScope scope(*this);
    m_fileMasks = Request.Masks;
    m_exclusionMasks = Request.Exclusions;
    m_baseDir = Request.BaseDir;
    m_options.Assign(Request.Options);
    AddFiles();
    return scope.Result();
}

TRunResult TBaseArchiver::Delete(const TDeleteRequest& Request) {
    TVerbScope scope(*this);
    const std::optional<std::vector<int32_t>> indices = scope.Select(Request.Items);
    if (indices)
        DeleteItems(*indices);
    else
        DeleteFiles();
    return scope.Result();
}

TRunResult TBaseArchiver::Test(const TTestRequest& Request) {
    CheckActive();
    TVerbScope scope(*this);
    const std::optional<std::vector<int32_t>> indices = scope.Select(Request.Items);
    m_extractCorruptedFiles = false;
    TRunResult& record = scope.Record();
    if (indices)
        MarkItemsByIndices(*indices);
    else
        MarkItemsByMasks();
    const TDZVDirArray& items = std::as_const(*m_dirManager).Directory();
    std::vector<int32_t> files;
    for (int32_t i = 0; i < items.Count(); ++i) {
        const TDirItem& item = items.ItemPtr(i);
        if (item.Marked && !item.IsDirectory() && !IsPasswordCheckEntry(item.FileName)) files.push_back(i);
    }
    TestFiles(files, record);
    return scope.Result();
}

void TBaseArchiver::TestFiles(const std::vector<int32_t>& Files, TRunResult& Record) {
    TRunResult& record = Record;
    const TDZVDirArray& items = std::as_const(*m_dirManager).Directory();
    TCountedRun counted(m_runCounts, m_lastRunCounts);
    TRunCounts& counts = counted.Counts();
    counts.Total = int32_t(Files.size());
    for (const int32_t index : Files) {
        const std::string name = items.ItemPtr(index).FileName;
        if (!m_events->OverallProgress(counts.Overall(0), poTest, ppProcess) ||
            !m_events->FileProgress(name, 0, poTest, ppStart))
            break;
        const size_t skipped = record.Skipped.size();
        try {
            TNullStream sink;
            const TExtractResult result = DecodeItem(index, sink);
            if (result == TExtractResult::Cancelled) break;
            if (result == TExtractResult::Damaged && record.Skipped.size() == skipped)
                record.Failures.push_back({name, int(TNativeError::BadData),
                                           EDZVException(TNativeError::BadData, m_file.FileName).PlainMessage()});
        } catch (const EDZVException& e) {
            record.Failures.push_back({name, e.NativeError(), e.PlainMessage()});
        } catch (const std::exception& e) {
            record.Failures.push_back({name, 0, e.what()});
        }
        ++counts.Processed;
        if (!m_events->FileProgress(name, 100, poTest, ppEnd)) break;
    }
}

}  // namespace sorvel
