// The commands of sorvel-cli, one file each. Each returns the exit code of its run and throws ECliError
// for usage errors and archives that cannot be opened.
#pragma once
#include "cli/ExitCodes.h"

namespace sorvel::cli {

class TSession;

TExitCode RunCreate(TSession& Session);
TExitCode RunAdd(TSession& Session);
TExitCode RunList(TSession& Session);
TExitCode RunExtract(TSession& Session);
TExitCode RunTest(TSession& Session);
TExitCode RunDelete(TSession& Session);
TExitCode RunComment(TSession& Session);
TExitCode RunInfo(TSession& Session);
TExitCode RunConvert(TSession& Session);
TExitCode RunPasswd(TSession& Session);

}  // namespace sorvel::cli
