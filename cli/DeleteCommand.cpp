// delete: the items that the masks select; the password check entry is never selected.
#include <exception>

#include "cli/ArchiveOpening.h"
#include "cli/CliArchiver.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "format/Errors.h"

namespace sorvel::cli {

// Selects by the given masks on an archive opened for writing and deletes only when something
// matched; the exit code comes from the problems reported for the run.
TExitCode RunDelete(TSession& Session) {
    const TCliOptions& options = Session.Options();
    // Without masks nothing would be selected, so deleting everything has to be asked for with
    // "*".
    if (options.Paths.empty())
        throw UsageError("delete needs the names or masks of the items to delete (\"*\" for all)");

    TCliArchiver engine;
    Session.Prepare(engine);
    OpenExistingArchive(Session, engine, TOpenFor::Writing);
    engine.SetFileMasks(options.Paths);
    for (const std::string& mask : options.Exclude) engine.ExclusionMasks().push_back(mask);
    engine.Options().SetRecurse(true);

    TDeleteRequest request;
    request.Items.Indices = engine.SelectedItems();
    // Nothing matched: the archive is left untouched and the command fails with exit code 1.
    if (request.Items.Indices->empty()) {
        Session.Message("no items match");
        return ecItemsFailed;
    }
    TRunResult result;
    try {
        engine.RecordRun(result, [&] { engine.Delete(request); });
    } catch (const std::exception& e) {
        // Problems recorded before the exception are still reported, then the command ends with
        // exit code 1 and the exception's text.
        Session.ReportProblems(result);
        throw ECliError(ecItemsFailed, PlainMessage(e));
    }
    TExitCode code = Session.ReportProblems(result);
    if (result.Aborted) Session.Message("the archive is unchanged");
    return code;
}

}  // namespace sorvel::cli
