// add: files and directories into an existing archive, with the archive's own algorithms (its tag)
// unless --method or --encryption choose others.
#include <exception>
#include <optional>
#include <string>

#include "cli/AddingFiles.h"
#include "cli/ArchiveOpening.h"
#include "cli/CliArchiver.h"
#include "cli/Commands.h"
#include "cli/PasswordSource.h"
#include "cli/Session.h"
#include "format/Errors.h"

namespace sorvel::cli {

TExitCode RunAdd(TSession& Session) {
    const TCliOptions& options = Session.Options();
    const TAddSettings settings = ReadAddSettings(options);
    if (options.Paths.empty()) throw UsageError("add needs the paths or masks of the files to add");
    // New items would be stored in the clear: an empty password is a mistake, never a choice.
    if (const std::optional<std::string> given = GivenPassword(options); given && given->empty())
        throw UsageError("the password is empty: give the archive's password with -p, --password-file or "
                         "SORVEL_PASSWORD, or leave it out");

    TCliArchiver engine;
    Session.Prepare(engine);
    OpenExistingArchive(Session, engine, TOpenFor::Writing);
    if (settings.Method) engine.SetCompressionAlgorithm(*settings.Method);
    if (settings.Encryption) engine.SetCryptoAlgorithm(*settings.Encryption);

    int found = 0;
    TRunResult result;
    try {
        found = AddPaths(Session, engine, settings, result);
    } catch (const std::exception& e) {
        throw ECliError(ecItemsFailed, PlainMessage(e));
    }
    TExitCode code = Session.ReportProblems(result);
    if (result.Aborted) Session.Message("the archive is unchanged");
    if (found == 0) {
        Session.Message("no files matched");
        code = ecItemsFailed;
    }
    return code;
}

}  // namespace sorvel::cli
