// test: every selected item is decoded and its size and CRC checked; nothing is written. Each item is
// tested on its own, so one damaged item does not hide the state of the others.
#include <cstdio>
#include <exception>
#include <iostream>

#include "cli/ArchiveOpening.h"
#include "cli/ArchiveSummary.h"
#include "cli/CliArchiver.h"
#include "cli/Commands.h"
#include "cli/JsonOutput.h"
#include "cli/Session.h"
#include "cli/ItemText.h"
#include "engine/VisibleName.h"
#include "format/Errors.h"

namespace sorvel::cli {

namespace {

constexpr const char* kOk = "ok";

// One line for each selected item from the test run's record, which names the failed and the skipped
// files in the order they were tested (the selection's order): each is taken by the next item of its name.
std::vector<TTestResult> ItemResults(TCliArchiver& engine, const std::vector<int32_t>& selected, const TRunResult& run) {
    std::vector<TTestResult> results;
    size_t nextFailure = 0;
    size_t nextSkip = 0;
    for (int32_t index : selected) {
        const TDirItem& entry = engine.DirManager()->Directory().ItemPtr(index);
        TTestResult result{ListedName(entry.FileName, entry.IsDirectory()),
                           ListedType(entry.IsDirectory(), entry.IsSymbolicLink()), kOk, {}};
        if (!entry.IsDirectory()) {
            if (nextFailure < run.Failures.size() && run.Failures[nextFailure].Name == entry.FileName) {
                const TRunProblem& failure = run.Failures[nextFailure++];
                result.Result = failure.Message;
                if (failure.NativeError != 0) result.NativeError = failure.NativeError;
            } else if (nextSkip < run.Skipped.size() && run.Skipped[nextSkip] == entry.FileName) {
                ++nextSkip;
                result.Result = "skipped: no valid password";
            }
        }
        results.push_back(std::move(result));
    }
    return results;
}

}  // namespace

TExitCode RunTest(TSession& Session) {
    const TCliOptions& options = Session.Options();
    TCliArchiver engine;
    Session.Prepare(engine);
    OpenExistingArchive(Session, engine, TOpenFor::Reading);
    RequireAllVolumes(Session, engine);
    for (const std::string& mask : options.Exclude) engine.ExclusionMasks().push_back(mask);
    engine.Options().SetRecurse(true);

    std::vector<std::string> unmatched;
    const std::vector<int32_t> selected = engine.SelectByPaths(options.Paths, unmatched);
    uint64_t total = 0;
    for (int32_t index : selected) total += engine.DirManager()->Directory().ItemPtr(index).CompressedSize64();
    Session.Progress().SetTotalBytes(total);
    Session.Progress().SetSizeLookup([&engine](const std::string& name) -> uint64_t {
        int32_t index = -1;
        if (!engine.DirManager()->Directory().FindByName(name, index)) return 0;
        return engine.DirManager()->Directory().ItemPtr(index).CompressedSize64();
    });

    TTestRequest request;
    request.Items.Indices = selected;
    const std::vector<TTestResult> results = ItemResults(engine, selected, engine.Test(request));
    Session.Progress().Clear();

    int failed = 0;
    for (const TTestResult& r : results) failed += r.Result != kOk;
    if (options.Json) {
        PrintJson(TestJson(options.Archive, results, DirectoryRecovered(engine)));
    } else {
        for (const TTestResult& r : results)
            if (r.Result == kOk) {
                if (!options.Quiet) std::cout << "ok      " << VisibleName(r.Name) << "\n";
            } else {
                std::cout << "FAILED  " << VisibleName(r.Name) << ": " << TerminalText(r.Result) << "\n";
            }
        if (!options.Quiet)
            std::cout << results.size() << " item" << (results.size() == 1 ? "" : "s") << " tested, " << failed
                      << " failed\n";
        std::cout << std::flush;
    }
    for (const std::string& name : unmatched) Session.Message(VisibleName(name) + ": no such item");
    if (!unmatched.empty()) return ecItemsFailed;
    // Items the damaged directory no longer lists cannot be tested: the archive does not pass.
    if (DirectoryRecovered(engine)) {
        Session.Message("the archive is damaged or incomplete: items may be missing");
        return ecItemsFailed;
    }
    return failed ? ecItemsFailed : ecSuccess;
}

}  // namespace sorvel::cli
