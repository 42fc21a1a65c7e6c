// passwd: a protected archive's master key wrapped under a new password; the items stay as they are.
#include <exception>

#include "cli/ArchiveOpening.h"
#include "cli/CliArchiver.h"
#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "cli/OptionValues.h"
#include "cli/PasswordSource.h"
#include "cli/Session.h"
#include "coding/SecureWipe.h"
#include "engine/PasswordCheck.h"
#include "format/Errors.h"

namespace sorvel::cli {

TExitCode RunPasswd(TSession& Session) {
    const TCliOptions& options = Session.Options();
    TCliArchiver engine;
    Session.Prepare(engine);
    OpenExistingArchive(Session, engine, TOpenFor::Writing);
    // This check comes after opening for writing but before the new password is asked for. An
    // unprotected archive therefore fails before the user types anything.
    if (!engine.DirManager()->IsProtected())
        throw ECliError(ecCannotOpen,
                        "only a protected archive (-e xchacha20) changes its password in place: the items of the "
                        "other settings are encrypted with a key made from the password itself; make a new "
                        "archive instead");
    // ChangedPassword throws on a missing or empty password, so the code below always holds a
    // non-empty password.
    std::string password = ChangedPassword(options, Session.Interactive());
    // The guard's destructor zeroes the password's bytes on every way out of the function,
    // including the throws below.
    struct TWipe {
        std::string& Text;
        ~TWipe() { SecureZero(Text.data(), Text.size()); }
    } wipe{password};
    // An ECliError is rethrown as it is, keeping its exit code and text. Any other exception
    // becomes ecItemsFailed, with the engine's wording turned plain by PlainMessage.
    try {
        // KeyCostOf sets the Argon2id cost of wrapping the key from --kdf-passes and --kdf-memory.
        if (!ChangeArchivePassword(engine, password, KeyCostOf(options)))
            throw ECliError(ecItemsFailed, "the archive's key could not be wrapped under the new password");
    } catch (const ECliError&) {
        throw;
    } catch (const std::exception& e) {
        throw ECliError(ecItemsFailed, PlainMessage(e));
    }
    if (!options.Quiet) Session.Message("the password was changed");
    return ecSuccess;
}

}  // namespace sorvel::cli
