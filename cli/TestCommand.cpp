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
#include "cli/NullStream.h"
#include "cli/Session.h"
#include "cli/ItemText.h"
#include "engine/VisibleName.h"
#include "format/Errors.h"

namespace sorvel::cli {

namespace {

constexpr const char* kOk = "ok";

void TestOneItem(TSession& session, TCliArchiver& engine, int32_t index, TTestResult& result) {
    result.Result = kOk;
    const TDirItem item = engine.DirManager()->Directory().ItemPtr(index);
    if (item.IsDirectory()) return;
    session.Progress().File(item.FileName, 0, ppStart);
    const size_t skipsBefore = engine.PasswordSkips().size();
    try {
        TNullStream sink;
        engine.ExtractItemToStream(index, sink);
        if (engine.PasswordSkips().size() != skipsBefore) result.Result = "skipped: no valid password";
    } catch (const EDZVException& e) {
        result.Result = e.PlainMessage();
        result.NativeError = e.NativeError();
    } catch (const std::exception& e) {
        result.Result = e.what();
    }
    session.Progress().File(item.FileName, 100, ppEnd);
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

    std::vector<TTestResult> results;
    for (int32_t index : selected) {
        const TDirItem& entry = engine.DirManager()->Directory().ItemPtr(index);
        TTestResult result{ListedName(entry.FileName, entry.IsDirectory()),
                           ListedType(entry.IsDirectory(), entry.IsSymbolicLink()), "", {}};
        TestOneItem(Session, engine, index, result);
        results.push_back(std::move(result));
    }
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
