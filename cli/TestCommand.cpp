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
#include "platform/NullStream.h"
#include "cli/PlainMessages.h"
#include "cli/Session.h"
#include "cli/ItemText.h"
#include "engine/VisibleName.h"

namespace sorvel::cli {

namespace {

constexpr const char* kOk = "ok";

std::string TestOneItem(TSession& session, TCliArchiver& engine, int32_t index) {
    const TDirItem item = engine.DirManager()->Directory().ItemPtr(index);
    if (item.IsDirectory()) return kOk;
    session.Progress().File(item.FileName, 0, ppStart);
    const size_t skipsBefore = engine.PasswordSkips().size();
    std::string result = kOk;
    try {
        TNullStream sink;
        engine.ExtractItemToStream(index, sink);
        if (engine.PasswordSkips().size() != skipsBefore) result = "skipped: no valid password";
    } catch (const std::exception& e) {
        result = PlainMessage(e);
    }
    session.Progress().File(item.FileName, 100, ppEnd);
    return result;
}

}  // namespace

TExitCode RunTest(TSession& Session) {
    const TCliOptions& options = Session.Options();
    TCliArchiver engine;
    Session.Prepare(engine);
    OpenExistingArchive(Session, engine, TOpenFor::Reading);
    RequireAllVolumes(Session, engine);
    engine.SetFileMasks(options.Paths.empty() ? std::vector<std::string>{"*.*"} : options.Paths);
    for (const std::string& mask : options.Exclude) engine.ExclusionMasks().push_back(mask);
    engine.Options().SetRecurse(true);

    const std::vector<int32_t> selected = engine.SelectedItems();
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
                           ListedType(entry.IsDirectory(), entry.IsSymbolicLink()), ""};
        result.Result = TestOneItem(Session, engine, index);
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
    if (!options.Paths.empty() && selected.empty()) {
        Session.Message("no items match");
        return ecItemsFailed;
    }
    // Items the damaged directory no longer lists cannot be tested: the archive does not pass.
    if (DirectoryRecovered(engine)) {
        Session.Message("the archive is damaged or incomplete: items may be missing");
        return ecItemsFailed;
    }
    return failed ? ecItemsFailed : ecSuccess;
}

}  // namespace sorvel::cli
