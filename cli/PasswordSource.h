// Where a password comes from: -p/--password, --password-file (its first line), the environment
// variable SORVEL_PASSWORD, or, when none of them gives one, the terminal.
#pragma once
#include <optional>
#include <string>

namespace sorvel::cli {

struct TCliOptions;

// The password given by the options or the environment, in that order; nothing when none was given.
// A password file that cannot be read is a usage error.
std::optional<std::string> GivenPassword(const TCliOptions& Options);

// Asks on the terminal without echo with the application's text "Enter the password for the archive:";
// nothing at the end of input.
std::optional<std::string> AskArchivePassword();

// Asks twice for the password of a new archive. A mismatch is a usage error; the end of input gives
// nothing.
std::optional<std::string> AskNewArchivePassword();

// passwd: the new password from --new-password-file, SORVEL_NEW_PASSWORD or (Interactive) asked twice.
// Missing or empty: a usage error.
std::string ChangedPassword(const TCliOptions& Options, bool Interactive);

// --format, or the archive's name: a name ending in .zip makes a standard ZIP archive.
bool IsZipFormat(const TCliOptions& Options);

// Whether a new archive as the options describe it must be encrypted unless --no-password says
// otherwise. Every native archive is; a ZIP archive is not (without a password its items are plain).
bool NewArchiveNeedsPassword(const TCliOptions& Options);

// The password of a new archive: the given one, else asked on a terminal. "" only with --no-password
// (or where NewArchiveNeedsPassword says no and none was given). A given but empty password, a missing
// one where one is needed, or a password together with --no-password, is a usage error that names every
// way to give one.
std::string NewArchivePassword(const TCliOptions& Options, bool Interactive);

}  // namespace sorvel::cli
