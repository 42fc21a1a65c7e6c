// The requests the engine's verbs take and the result they give back. A verb takes everything it depends
// on in its request, so that nothing an earlier call left in the engine's settings changes what it does
// (the settings are the engine's again when it returns), and says what became of the run in its result
// instead of leaving it in events for the caller to collect.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/Options.h"

namespace sorvel {

// The items a verb works on: those of Indices (working item indices, as a list shows them) where given,
// else those the masks find; Exclusions leave items out either way.
struct TItemSelection {
    std::vector<std::string> Masks;
    std::optional<std::vector<int32_t>> Indices;
    std::vector<std::string> Exclusions;
};

struct TExtractRequest {
    TItemSelection Items;
    std::string TargetDir;  // relative to the current directory, "" for it
    TDZVOptions Options;    // overwrite mode, folders, recursion, attributes, links
    bool ExtractCorrupted = false;
};

struct TAddRequest {
    std::vector<std::string> Masks;  // searched below BaseDir
    std::string BaseDir;
    std::vector<std::string> Exclusions;
    TDZVOptions Options;  // recursion, stored paths, overwrite mode, links
};

struct TDeleteRequest {
    TItemSelection Items;
};

// A test decodes the selected files (never the password check entry) and writes nothing.
struct TTestRequest {
    TItemSelection Items;
};

// One item that did not come through, and why.
struct TRunProblem {
    std::string Name;     // the stored name or the path on disk
    int NativeError = 0;  // the engine's (TNativeError), 0 for another exception
    std::string Message;  // in plain words
};

struct TRunResult {
    int32_t Total = 0;                   // items the run set out to do
    int32_t Done = 0;                    // items it did
    std::vector<TRunProblem> Failures;   // items failed or left out
    std::vector<std::string> Skipped;    // encrypted items skipped at the password question
    std::vector<std::string> Kept;       // existing files or items kept: nobody could be asked to replace them
    bool Cancelled = false;              // the user cancelled (a change is rolled back)
    bool Aborted = false;                // a failure was answered with Abort (a change is rolled back)

    // Every item was done as asked.
    bool Complete() const { return Failures.empty() && Skipped.empty() && Kept.empty() && !Cancelled && !Aborted; }
};

}  // namespace sorvel
