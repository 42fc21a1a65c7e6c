// The file manager's commands of the desktop program, run without the main window:
//   sorvel --extract-here FILE...     each archive beside itself
//   sorvel --extract-to DIR FILE...   each archive into DIR
//   sorvel --compress FILE...         the files and folders into one new archive beside them
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace sorvel {

enum class TBatchKind { ExtractHere, ExtractTo, Compress };

struct TBatchRequest {
    TBatchKind Kind = TBatchKind::ExtractHere;
    std::string TargetDir;           // --extract-to's DIR
    std::vector<std::string> Files;  // as given
};

// The exit status of a batch run.
enum TBatchExit {
    bxDone = 0,       // every item went where it should (files the user chose to keep count as done)
    bxFailed = 1,     // an archive or an item failed, was left out or was not given its password
    bxUsage = 2,      // the command line was wrong
    bxCancelled = 3,  // the user stopped the run
};

// The request the arguments (without the program name) make. Nothing when they name no batch command (the
// main window then starts); a batch command with wrong arguments gives its usage text in error.
std::optional<TBatchRequest> ParseBatchArguments(const std::vector<std::string>& args, std::string& error);

}  // namespace sorvel
