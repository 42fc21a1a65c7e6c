// convert: any archive that can be read (native, ZIP, tar and the other kinds read through the library)
// repacked as a native or ZIP archive. The items go through the extraction of this program into a private
// folder beside the new archive (names made safe, links kept as links, times and modes restored) and are then
// added from there as create adds files, so the new archive holds what an extraction gives and nothing else.
#include <exception>
#include <string>

#include "cli/ArchiveOpening.h"
#include "cli/CliArchiver.h"
#include "cli/CliObserver.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "engine/OpeningRule.h"
#include "format/Errors.h"
#include "platform/DirectoryTree.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel::cli {

namespace {

// The private folder of one conversion, removed with everything in it whatever way the command ends.
class TConversionFolder {
public:
    explicit TConversionFolder(const std::string& Beside) {
        const std::string dir = ExtractFilePath(Beside);
        m_path = CreatePrivateTempDir(dir.empty() ? "." : dir);
        if (m_path.empty()) throw ECliError(ecItemsFailed, "cannot create a working folder beside \"" + Beside + "\"");
    }
    ~TConversionFolder() { RemoveDirectoryTree(m_path); }
    TConversionFolder(const TConversionFolder&) = delete;
    TConversionFolder& operator=(const TConversionFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

struct TExtracted {
    TExitCode Code = ecSuccess;
    bool Empty = false;  // the source holds no items
};

// Every item of the source below Folder.
TExtracted ExtractSource(TSession& Session, const std::string& Folder) {
    TCliArchiver engine;
    Session.Prepare(engine).SetUnattendedFailureAnswer(fxaIgnore);
    OpenExistingArchive(Session, engine, TOpenFor::Reading);
    RequireAllVolumes(Session, engine);
    engine.FileMasks() = {"*"};
    engine.Options().SetRecurse(true);
    TExtractRequest request;
    request.Items.Indices = engine.SelectedItems();
    if (request.Items.Indices->empty()) return {ecSuccess, true};
    request.TargetDir = Folder;
    request.Options.Assign(engine.Options());
    request.Options.SetCreateDirs(true);
    request.Options.SetOverwriteMode(omAlways);
    // Links are kept as the archive holds them: the folder is private and nothing follows them, since the
    // adding stores links as links.
    request.Options.SetKeepAbsoluteLinks(true);
    TRunResult result;
    try {
        engine.RecordRun(result, [&] { engine.Extract(request); });
    } catch (const std::exception& e) {
        Session.ReportProblems(result);
        throw ECliError(ecItemsFailed, PlainMessage(e));
    }
    const TExitCode code = Session.ReportProblems(result);
    if (result.Aborted || result.Cancelled) throw ECliError(ecItemsFailed, "the conversion was stopped");
    return {DirectoryRecovered(engine) ? ecItemsFailed : code, false};
}

}  // namespace

TExitCode RunConvert(TSession& Session) {
    const TCliOptions& options = Session.Options();
    if (options.Paths.size() != 1) throw UsageError("convert needs the source archive and the new archive's name");
    const std::string& target = options.Paths.front();
    if (DirectoryExists(target)) throw UsageError("\"" + target + "\" is a directory");
    if (!options.Force && FileFactsOf(target, false).Exists)
        throw UsageError("\"" + target + "\" exists already (--force replaces it)");

    TConversionFolder folder(target);
    const TExtracted extracted = ExtractSource(Session, folder.Path());

    // The new archive is made as create makes one, from everything in the folder.
    TCliOptions create = options;
    create.Command = "create";
    create.Archive = target;
    create.BaseDir = folder.Path();
    create.Paths = extracted.Empty ? std::vector<std::string>{} : std::vector<std::string>{"."};
    create.Empty = extracted.Empty;  // an empty archive gives an empty one
    create.Recurse = true;
    create.FollowLinks = false;
    create.StorePath = "relative";
    TSession creating(create);
    const TExitCode created = RunCreate(creating);
    if (created != ecSuccess) return created;
    return extracted.Code;
}

}  // namespace sorvel::cli
