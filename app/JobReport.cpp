/*
 * Turns a job's outcome into the words shown to the user: failure reasons stripped of the
 * archive's name and the native-error tail, the question put after a failed item, and one-line
 * summaries of extraction, adding and testing. The counts come from a TJobTally, whose Files and
 * Kept counts and Failed and Notes lists are combined here. Item names have backslashes turned
 * into "/", and one helper picks "file" for a count of 1 and "files" for any other.
 */
#include "app/JobReport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "format/Errors.h"

namespace sorvel {
namespace {

std::string Files(long long n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

std::string ProblemName(const std::string& storedName) {
    std::string name = storedName;
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

}  // namespace

// Example: archive "a.kvx" and message "a.kvx: bad data - Native error: …" give "bad data"; the
// tail is cut from its last occurrence.
std::string ItemFailureReason(const std::string& archiveFileName, int nativeError, const std::string& message) {
    std::string reason = message;
    if (!archiveFileName.empty() && reason.compare(0, archiveFileName.size() + 2, archiveFileName + ": ") == 0)
        reason.erase(0, archiveFileName.size() + 2);
    if (const size_t tail = reason.rfind(" - Native error: "); tail != std::string::npos) reason.erase(tail);
    // The system's own words are in the message when a write found the disk full.
    if (nativeError == int(TNativeError::WriteFailed) && message.find(std::strerror(ENOSPC)) != std::string::npos)
        reason += "; the disk is full";
    return reason;
}

std::string ItemFailureQuestion(const std::string& itemName, const std::string& reason) {
    return "\"" + ProblemName(itemName) + "\" could not be processed:\n" + reason;
}

std::string ExtractSummary(const TJobTally& tally, const std::string& targetDir) {
    const long long failed = (long long)(tally.Failed.size());
    // Clamped at 0; Files 10 with 2 failed and 1 kept gives "7 of 10 files extracted to D; 2
    // failed; 1 existing file kept".
    const long long extracted = std::max(0LL, tally.Files - failed - tally.Kept);
    std::string text = failed == 0 && tally.Kept == 0
                           ? Files(extracted) + " extracted to " + targetDir
                           : std::to_string(extracted) + " of " + Files(tally.Files) + " extracted to " + targetDir;
    if (failed) text += "; " + std::to_string(failed) + " failed";
    if (tally.Kept) text += "; " + std::to_string(tally.Kept) + " existing " + (tally.Kept == 1 ? "file" : "files") + " kept";
    return text;
}

std::string AddSummary(const TJobTally& tally) {
    // Items left out by the search were never begun; those that failed while written were.
    const long long added = std::max(0LL, tally.Files - (long long)(tally.Failed.size()));
    // Files 5 with 1 failed and 2 notes gives "4 files added; 3 left out": notes leave Files
    // untouched but count as left out.
    const long long leftOut = (long long)(tally.Failed.size() + tally.Notes.size());
    if (leftOut == 0) return Files(added) + " added";
    return Files(added) + " added; " + std::to_string(leftOut) + " left out";
}

std::string ProblemLines(const std::vector<TItemProblem>& problems) {
    std::string lines;
    for (const TItemProblem& p : problems) lines += ProblemName(p.Name) + ": " + p.Message + "\n";
    // Drops the newline after the last problem, so the lines join without a trailing break.
    if (!lines.empty()) lines.pop_back();
    return lines;
}

std::string TestSummary(size_t files, size_t failed) {
    // Zero files with no failures reads "All 0 files are intact."
    if (failed == 0) return files == 1 ? "The file is intact." : "All " + Files((long long)files) + " are intact.";
    return std::to_string(failed) + " of " + Files((long long)files) + " failed the test.";
}

}  // namespace sorvel
