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

// Asks twice for the password of a new archive (an empty answer: no password). A mismatch is a usage
// error; the end of input gives nothing.
std::optional<std::string> AskNewArchivePassword();

}  // namespace sorvel::cli
