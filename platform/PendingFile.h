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

// The time and mode a finished file gets: Attributes (when set) limited by the umask Mask, else the mode of a
// file created now.
struct TFileStamp {
    std::time_t ModTime = 0;
    std::optional<uint32_t> Attributes;
    mode_t Mask = 0;
    bool operator==(const TFileStamp&) const = default;
};

// Sets the time and, when withMode, the mode of stamp on the open file fd (best effort: a file system may not
// keep them).
void StampFile(int fd, const TFileStamp& stamp, bool withMode);

class TPendingFile {
public:
    // Creates an empty temporary file in dir (which must outlive this object) for the final name
    // finalName; displayName names it in messages. Throws EStreamError when none can be created.
    TPendingFile(const TDirectoryHandle& dir, std::string finalName, std::string displayName);
    // Takes a file written while it had no name (platform/UnnamedFile.h, made in dir's file system), whose
    // stamp (time, and mode when modeSet) was already set. It stays without a name until it is put in place:
    // then it is linked to the final name when nothing has that name, else linked under a temporary name and
    // renamed over it; where it cannot be linked (another mount, no /proc) its bytes are copied to a temporary
    // file first. syncSince: a descriptor on the file system opened before the file was written, or -1 (see
    // SyncSince).
    TPendingFile(const TDirectoryHandle& dir, std::string finalName, THandleStream unnamed,
                 std::optional<TFileStamp> stamp, bool modeSet, int syncSince);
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
    // A descriptor on the file's file system opened before its data were written: a synchronisation through
    // it reports every write-back failure since (the file's own, unless it was written before it was taken).
    int SyncSince() const { return m_syncSince >= 0 ? m_syncSince : m_stream.Handle(); }
    const std::string& FinalName() const { return m_finalName; }

private:
    void SetMode(std::optional<uint32_t> attributes, mode_t mask);
    void SetTime(std::time_t modTime);
    bool PlaceUnnamed(bool flush);
    bool CopyToTemporary(bool flush);
    bool RenameTemporary();

    int m_dirFd;
    std::string m_finalName;
    std::string m_tempName;  // empty while the file has no name
    THandleStream m_stream;
    bool m_placed = false;
    bool m_unnamed = false;
    std::optional<TFileStamp> m_stamped;  // what an unnamed file got before it was taken
    bool m_modeStamped = false;
    int m_syncSince = -1;
    std::optional<uint32_t> m_attributes;  // from Prepare, applied by ApplyMode
    mode_t m_mask = 0;
};

}  // namespace sorvel
