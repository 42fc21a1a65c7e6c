// A file written under a temporary name beside its final name and put in place by one atomic rename, so
// that the file it replaces survives every failure up to that moment.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "platform/DirectoryHandle.h"
#include "platform/HandleStream.h"

namespace sorvel {

class TPendingFile {
public:
    // Creates an empty temporary file in dir (which must outlive this object) for the final name
    // finalName; displayName names it in messages. Throws EStreamError when none can be created.
    TPendingFile(const TDirectoryHandle& dir, std::string finalName, std::string displayName);
    // Removes the temporary file unless Finish put it in place.
    ~TPendingFile();
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;

    TStream& Stream() { return m_stream; }

    // Gives the file its last-write time and, when set, its attributes (both on a best-effort basis, as
    // a file system may not keep them), flushes it to disk when flush is set, and renames it over the
    // final name. False when the data may not have reached the file or the rename failed; the
    // temporary file is then removed and whatever had the final name is untouched.
    // mask is the umask that limits stored permissions.
    bool Finish(std::time_t modTime, std::optional<uint32_t> attributes, mode_t mask, bool flush);

    // The same in steps, for files that are flushed together (TFlushBatch). Prepare gives the file its time
    // (its attributes wait for Flush, so that it stays private until then), starts its write-back and holds
    // its directory open for the later steps; false when the directory cannot be held (Finish is then the
    // way). Flush waits until the data are on disk (false when
    // they may not be); Place renames the file over its final name (false when that failed). A file that
    // is not placed is removed as ever.
    bool Prepare(std::time_t modTime, std::optional<uint32_t> attributes, mode_t mask);
    bool Flush();
    bool Place();
    int DirectoryFd() const { return m_dirFd; }
    const std::string& FinalName() const { return m_finalName; }

private:
    void SetMode(std::optional<uint32_t> attributes, mode_t mask);

    int m_dirFd;
    int m_ownDirFd = -1;  // a descriptor of the directory of our own, from Prepare on
    std::string m_finalName;
    std::string m_tempName;
    THandleStream m_stream;
    bool m_placed = false;
    std::optional<uint32_t> m_attributes;  // from Prepare, applied by Flush
    mode_t m_mask = 0;
};

}  // namespace sorvel
