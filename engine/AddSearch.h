// The state one AddFiles search carries through its recursion.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/BaseArchiver.h"

namespace sorvel {

struct TBaseArchiver::TAddSearch {
    std::string Base;                     // the absolute BaseDir, without a trailing separator
    std::vector<std::string> Exclusions;  // ExclusionMasks and the archive's own absolute path
    // The archive file's identity, so that it is never added under another path (a link, say).
    bool HasArchiveIdentity = false;
    uint64_t ArchiveDevice = 0;
    uint64_t ArchiveInode = 0;
};

}  // namespace sorvel
