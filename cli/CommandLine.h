// The command line of sorvel-cli: COMMAND [OPTIONS] ARCHIVE [PATHS_OR_MASKS...], with --help for the tool
// and for each command and --version.
#pragma once
#include <optional>
#include <string>

#include "cli/CliOptions.h"
#include "cli/ExitCodes.h"

namespace sorvel::cli {

// Fills Options. Returns nothing when the command is to run; otherwise the exit code after help or the
// version was printed (ecSuccess) or a usage error was reported with its hint (ecUsage).
std::optional<TExitCode> ParseCommandLine(int argc, const char* const* argv, TCliOptions& Options);

// Overwrites the value of every -p/--password in the process's own argument memory, so that other users
// do not see it in the process list from now on. Call after ParseCommandLine (which keeps its copy).
void WipePasswordArguments(int argc, char** argv);

// The one-line hint after a usage error.
std::string UsageHint(const std::string& Command);

// "sorvel-cli 1.1.0.0, engine 2.51".
std::string VersionText();

}  // namespace sorvel::cli
