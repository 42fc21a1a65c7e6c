// What became of the items of one engine command, and the words that tell the user: the reason of a
// failed item, the question after a failure, and the summary at the end of a command.
#pragma once
#include <string>
#include <vector>

#include "app/ArchiveEngine.h"

namespace sorvel {

// The items of one command: what failed, from the run's result, and what the questions and progress
// events saw.
struct TJobTally {
    int Files = 0;                       // files begun (a retried item counts once)
    std::vector<TItemProblem> Failed;    // items that failed and were left out
    std::vector<TItemProblem> Notes;     // items the engine changed or left out for a reason of its own
    int Kept = 0;                        // existing files the user chose to keep
};

// The reason of a failed item in plain words: the engine's message without the archive name in front
// and the native error number behind; a write that found no space left says the disk is full.
std::string ItemFailureReason(const std::string& archiveFileName, int nativeError, const std::string& message);
// The question after a failed item: its name and reason.
std::string ItemFailureQuestion(const std::string& itemName, const std::string& reason);

// The status at the end of an extraction: "15 files extracted to DIR", or "12 of 15 extracted to DIR;
// 3 failed", with the files kept as they were.
std::string ExtractSummary(const TJobTally& tally, const std::string& targetDir);
// The status at the end of an add: "3 files added", or "2 files added; 1 left out".
std::string AddSummary(const TJobTally& tally);
// One line per failed item and note ("name: reason"), for the message that follows a command with failures.
std::string ProblemLines(const std::vector<TItemProblem>& problems);
// The first line of a test's result: "All 15 files are intact." or "3 of 15 files failed the test."
std::string TestSummary(size_t files, size_t failed);

}  // namespace sorvel
