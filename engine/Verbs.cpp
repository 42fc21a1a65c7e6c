// The verbs with a request and a result: each puts its request into the engine's settings for its run,
// records what the run's events and questions say (RecordProblem, RecordSkip, the progress's cancel) and
// gives the settings back, whatever way the run ends.
#include <optional>
#include <utility>
#include <vector>

#include "engine/BaseArchiver.h"
#include "engine/PasswordCheck.h"
#include "format/Errors.h"
#include "platform/NullStream.h"

namespace sorvel {

// The engine's settings a verb replaces for its run, and the record of the run; an inner verb (started by
// a handler of an outer run) records into its own.
class TBaseArchiver::TVerbScope {
public:
    explicit TVerbScope(TBaseArchiver& Engine)
        : E(Engine),
          m_baseDir(Engine.m_baseDir),
          m_fileMasks(Engine.m_fileMasks),
          m_exclusionMasks(Engine.m_exclusionMasks),
          m_extractCorrupted(Engine.m_extractCorruptedFiles),
          m_outer(Engine.m_runResult) {
        m_options.Assign(Engine.m_options);
        E.m_runResult = &m_result;
    }
    ~TVerbScope() {
        E.m_runResult = m_outer;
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
        return std::move(m_result);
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

void TBaseArchiver::RecordProblem(const std::string& Name, int NativeError, const std::string& Message,
                                  TDZVAction Action) {
    if (!m_runResult || Action == fxaRetry) return;
    m_runResult->Failures.push_back({Name, NativeError, Message});
    if (Action == fxaAbort) m_runResult->Aborted = true;
}

void TBaseArchiver::ReportSourceProblem(const std::string& FileName, const std::string& Message,
                                       TDZVProcessOperation Op) {
    TDZVAction action = fxaIgnore;
    DoProcessFileFailure(FileName, Op, int(TNativeError::ItemLeftOut), EDZVException::ErrorCodeFor(int(TNativeError::ItemLeftOut)),
                         Message, action);
    RecordProblem(FileName, int(TNativeError::ItemLeftOut), Message, action);
    if (action == fxaAbort) throw EDZVException(TNativeError::ItemLeftOut, m_file.FileName, {FileName});
}

void TBaseArchiver::RecordSkip(const std::string& Name) {
    if (m_runResult) m_runResult->Skipped.push_back(Name);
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
        if (!ReportOverall(counts.Overall(0), poTest, ppProcess) || !ReportFile(name, 0, poTest, ppStart)) break;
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
        if (!ReportFile(name, 100, poTest, ppEnd)) break;
    }
}

}  // namespace sorvel
