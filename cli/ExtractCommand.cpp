// extract: the selected items (all without masks) into the output directory; the password check entry
// is never written. Existing files are asked about on a terminal, unless --overwrite says what to do;
// without a terminal they are kept, and each kept file is named and fails the run, since a restore that
// left old files in place has not done what was asked (only --overwrite never keeps them quietly).
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <map>
#include <memory>

#include "cli/ArchiveOpening.h"
#include "cli/ArchiveSummary.h"
#include "cli/CliArchiver.h"
#include "cli/CliObserver.h"
#include "cli/Commands.h"
#include "cli/OptionValues.h"
#include "cli/Session.h"
#include "cli/StdoutStream.h"
#include "engine/VisibleName.h"
#include "format/Errors.h"
#include "format/ProtectedDirectory.h"
#include "platform/Files.h"
#include "platform/HandleStream.h"
#include "platform/UnnamedFile.h"

namespace sorvel::cli {

namespace {

// A protected item goes out only once every block of it verified: held back in a private file without a
// name until then, as an extraction to disk holds it back in the file it is written to.
void ExtractVerified(TCliArchiver& Engine, int32_t Index, TStream& Out) {
    const int fd = OpenUnnamedTempFile();
    if (fd < 0) throw EStreamError(std::string("cannot make a temporary file: ") + std::strerror(errno));
    THandleStream held(fd, "the temporary file");
    Engine.ExtractItemToStream(Index, held);
    held.SetPosition(0);
    Out.CopyFrom(held, held.Size());
}

// --to-stdout: the selected files' bytes one after the other, in archive order; folders and links have none.
TExitCode ExtractToStdout(TSession& Session, TCliArchiver& Engine, const std::vector<int32_t>& Selected,
                          TExitCode Code) {
    TStdoutStream out;
    size_t failed = 0;
    // One run over the items: the password questions it skips and a cancel are in its record.
    TRunResult run;
    Engine.RecordRun(run, [&] {
        for (int32_t index : Selected) {
            const TDirItem item = Engine.DirManager()->Directory().ItemPtr(index);
            if (item.IsDirectory() || item.IsSymbolicLink()) continue;
            Session.Progress().File(item.FileName, 0, ppStart);
            try {
                if (ProtectedItemId(item)) ExtractVerified(Engine, index, out);
                else Engine.ExtractItemToStream(index, out);
            } catch (const std::exception& e) {
                Session.Message(VisibleName(item.FileName) + ": " + PlainMessage(e));
                ++failed;
            }
            Session.Progress().File(item.FileName, 100, ppEnd);
            if (run.Cancelled) break;
        }
    });
    failed += run.Skipped.size();
    out.Flush();
    Session.Progress().Clear();
    for (const std::string& name : run.Skipped)
        Session.Message("skipped \"" + VisibleName(name) + "\": no valid password");
    if (!std::cout) throw ECliError(ecItemsFailed, "cannot write to standard output");
    if (failed > 0) {
        Session.Message(std::to_string(failed) + " of " + std::to_string(Selected.size()) + " item" +
                        (Selected.size() == 1 ? "" : "s") + " not written");
        return ecItemsFailed;
    }
    return Code;
}

}  // namespace

TExitCode RunExtract(TSession& Session) {
    const TCliOptions& options = Session.Options();
    if (options.ToStdout && (!options.Output.empty() || options.Flat))
        throw UsageError("--to-stdout writes nothing to disk: it takes neither -o nor --flat");
    const TDZVOverwriteMode overwrite = options.Overwrite ? ParseOverwrite(*options.Overwrite) : omPrompt;
    TCliArchiver engine;
    TCliObserver& observer = Session.Prepare(engine);
    // Nobody to ask: one failing item must not cost the items after it.
    observer.SetUnattendedFailureAnswer(fxaIgnore);
    observer.SetStopOnError(options.StopOnError);
    OpenExistingArchive(Session, engine, TOpenFor::Reading);
    RequireAllVolumes(Session, engine);
    for (const std::string& mask : options.Exclude) engine.ExclusionMasks().push_back(mask);
    engine.Options().SetRecurse(true);

    std::vector<std::string> unmatched;
    const std::vector<int32_t> selected = engine.SelectByPaths(options.Paths, unmatched);
    for (const std::string& name : unmatched) Session.Message(VisibleName(name) + ": no such item");
    // Items a damaged directory no longer lists are lost, and a name that finds nothing is not extracted:
    // the extraction cannot succeed.
    const TExitCode damaged = DirectoryRecovered(engine) || !unmatched.empty() ? ecItemsFailed : ecSuccess;
    if (selected.empty()) {
        if (options.Paths.empty()) Session.Message("the archive holds no items");
        return options.Paths.empty() ? damaged : ecItemsFailed;
    }
    if (options.ToStdout) return ExtractToStdout(Session, engine, selected, damaged);
    // Progress counts stored bytes, which is what reading consumes.
    auto sizes = std::make_shared<std::map<std::string, uint64_t>>();
    uint64_t total = 0;
    for (int32_t index : selected) {
        const TDirItem& item = engine.DirManager()->Directory().ItemPtr(index);
        (*sizes)[item.FileName] = item.CompressedSize64();
        total += item.CompressedSize64();
    }
    Session.Progress().SetTotalBytes(total);
    Session.Progress().SetSizeLookup([sizes](const std::string& name) -> uint64_t {
        auto it = sizes->find(name);
        return it == sizes->end() ? 0 : it->second;
    });

    // Only now: an archive that cannot be opened, or that has nothing to extract, leaves no directory behind.
    if (!options.Output.empty() && !DirectoryExists(options.Output) && !ForceDirectories(options.Output))
        throw ECliError(ecItemsFailed, "cannot create the directory \"" + options.Output + "\"");

    TExtractRequest request;
    request.Items.Indices = selected;
    request.TargetDir = options.Output;
    request.Options.Assign(engine.Options());
    request.Options.SetOverwriteMode(overwrite);
    request.Options.SetCreateDirs(!options.Flat);
    request.Options.SetKeepAbsoluteLinks(options.KeepAbsoluteLinks);
    request.ExtractCorrupted = engine.ExtractCorruptedFiles();
    TRunResult result;
    try {
        engine.RecordRun(result, [&] { engine.Extract(request); });
    } catch (const std::exception& e) {
        Session.ReportProblems(result);
        throw ECliError(ecItemsFailed, PlainMessage(e));
    }
    TExitCode code = Session.ReportProblems(result) == ecSuccess ? damaged : ecItemsFailed;
    for (const std::string& kept : result.Kept)
        Session.Message("kept existing " + VisibleName(kept) + " (use --overwrite always to replace)");
    if (!result.Kept.empty()) code = ecItemsFailed;
    const size_t failed = result.Failures.size() + result.Skipped.size() + result.Kept.size();
    if (result.Aborted)
        Session.Message("extraction stopped at the failing item; the items after it were not extracted");
    else if (failed > 0)
        Session.Message(std::to_string(failed) + " of " + std::to_string(selected.size()) + " item" +
                        (selected.size() == 1 ? "" : "s") + " not extracted");
    return code;
}

}  // namespace sorvel::cli
