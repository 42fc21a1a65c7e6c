// The engine as the tool drives it: the engine's own mask selection offered to the commands, which show
// what a selection holds before they run a verb on it, and the placing of a new archive.
#pragma once
#include <string>
#include <vector>

#include "engine/DidoZovuvora.h"
#include "engine/VolumeWriter.h"

namespace sorvel::cli {

class TCliArchiver final : public TDidoZovuvora {
public:
    // Whether creating replaces an existing archive or volume (a link at its name included, never what the
    // link points at); otherwise a name that is taken stops the creation before anything is put in place.
    void SetReplaceExisting(bool Value) { Volumes().SetReplacingExisting(Value); }
    // A new archive that is given up leaves nothing when it is closed.
    void AbandonNewArchive() { Volumes().AbandonNew(); }

    // Indices of the working items that FileMasks and ExclusionMasks select, as extraction selects them.
    std::vector<int32_t> SelectedItems();
    // Sets FileMasks from the names or masks a user gave (every item without any): the name of a directory
    // stands for everything below it as well. Each one that selects no item goes to Unmatched.
    std::vector<int32_t> SelectByPaths(const std::vector<std::string>& Paths, std::vector<std::string>& Unmatched);
};

}  // namespace sorvel::cli
