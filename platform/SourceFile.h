// Opening a file to be archived as the file the directory search found, not whatever has its name now.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileStream.h"

namespace sorvel {

// What the search saw of a file to be read: its identity, and whether it was reached through a link (a link
// followed on purpose).
struct TSourceIdentity {
    bool Known = false;
    bool ThroughLink = false;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    bool operator==(const TSourceIdentity&) const = default;
};

// The kind of file that now has the name when it is not the one seen ("a symbolic link", "a FIFO, socket or
// device", "another file"); empty when it is. For OpenSourceFile and its tests.
std::string SourceMismatch(bool isLink, bool isRegular, uint64_t device, uint64_t inode, const TSourceIdentity& seen);

// Opens path for reading in mode (fm::OpenRead and share bits) as the file seen: a link is never followed
// unless the search reached the file through one, a FIFO never blocks the open, and what was opened must be a
// regular file with the identity seen (when known). Throws EStreamError: the open's own failure, or ESTALE
// with the mismatch as its message when the name now holds something else.
std::unique_ptr<TFileStream> OpenSourceFile(const std::string& path, uint16_t mode, const TSourceIdentity& seen);

}  // namespace sorvel
