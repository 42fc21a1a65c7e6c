// Adding the paths and masks of the command line, shared by create and add: the options become the
// engine's add parameters (base directory, masks, recursion, stored paths, level, overwrite rule).
#pragma once
#include <cstdint>
#include <optional>

#include "engine/RunRequest.h"
#include "format/Types.h"

namespace sorvel::cli {

class TCliArchiver;
class TSession;
struct TCliOptions;

struct TAddSettings {
    std::optional<TDZVCompressionAlgorithm> Method;
    std::optional<TDZVCryptoAlgorithm> Encryption;
    uint8_t Mode = 6;
    TDZVStorePathMode StorePath = spRelativePath;
    bool Recurse = true;
    bool FollowLinks = false;
    TDZVZip64Mode Zip64 = zmAuto;
    TDZVOverwriteMode Overwrite = omAlways;
};

// The add settings of the options; a value that cannot be used is a usage error.
TAddSettings ReadAddSettings(const TCliOptions& Options);

// Adds the session's paths with the settings, recording into Record what became of the files (failures
// left in Record when an engine error propagates). Returns the number of files and directories the search
// found (0: nothing matched).
int AddPaths(TSession& Session, TCliArchiver& Engine, const TAddSettings& Settings, TRunResult& Record);

}  // namespace sorvel::cli
