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

    // The same in steps, for files that reach the disk together (TFlushBatch). Prepare gives the file its time;
    // its mode waits for ApplyMode, so that it stays private until its batch is completed. UseDirectory moves
    // the later steps to the batch's own descriptor of the same directory (which must outlive this object).
    // Confirm tells whether the data are on disk once the file system was synchronised (fileSystemSynced;
    // otherwise the file is flushed on its own) and closes the file; Place renames it over its final name
    // (false when that failed). A file that is not placed is removed as ever.
    void Prepare(std::time_t modTime, std::optional<uint32_t> attributes, mode_t mask);
    void UseDirectory(int dirFd) { m_dirFd = dirFd; }
    void ApplyMode() { SetMode(m_attributes, m_mask); }
    bool Confirm(bool fileSystemSynced);
    bool Place();
    int DirectoryFd() const { return m_dirFd; }
    int Handle() const { return m_stream.Handle(); }
    const std::string& FinalName() const { return m_finalName; }

private:
    void SetMode(std::optional<uint32_t> attributes, mode_t mask);

    int m_dirFd;
    std::string m_finalName;
    std::string m_tempName;
    THandleStream m_stream;
    bool m_placed = false;
    std::optional<uint32_t> m_attributes;  // from Prepare, applied by ApplyMode
    mode_t m_mask = 0;
};

}  // namespace sorvel
