// A stream over an open file descriptor: the caller's own (opened with openat, O_NOFOLLOW and the like, which
// a path-based stream cannot express), or TFileStream's. The stream owns the descriptor and closes it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/Stream.h"

namespace sorvel {

class THandleStream : public TStream {
public:
    // Takes ownership of fd; name is used in error messages only. A read-only stream's Flush does nothing.
    THandleStream(int fd, std::string name, bool canWrite = true);
    ~THandleStream() override;
    THandleStream(THandleStream&& other) noexcept;

    size_t Read(void* buffer, size_t n) override;
    // Reads up to n bytes at offset without moving the stream's position: safe beside the stream's own reads
    // and writes, from any thread. Fewer at the end of the file; throws EStreamError on a read error.
    size_t ReadAt(void* buffer, size_t n, uint64_t offset) const;
    // A reader of the same open file through a descriptor of its own (for ReadAt on other threads, which must
    // not depend on this stream staying open); nullptr when none can be had.
    std::unique_ptr<THandleStream> DuplicateReader() const;
    // A full disk shows as a short write.
    size_t Write(const void* buffer, size_t n) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t size) override;
    void Flush() override;  // fsync
    // From now on the write-back of what is written starts, without waiting for it, each time another `every`
    // bytes were written (0: never), so that a Flush at the end finds most of the data on their way to the
    // disk already rather than sending them all then.
    void WriteBehind(uint64_t every) {
        m_writeBehind = every;
        m_notSent = 0;
    }
    // The flush of a file whose whole file system was just synchronised: its data are on disk unless the
    // synchronisation failed (fileSystemSynced false), in which case the file is flushed on its own, which
    // tells whether this file's data are among what was lost. Throws EStreamError when they may not be on disk.
    void ConfirmFlushed(bool fileSystemSynced);
    int LastWriteError() const override { return m_writeError; }

    // Reads and writes through the descriptor must go through this stream, which keeps its position.
    int Handle() const { return m_fd; }
    const std::string& DisplayName() const { return m_name; }
    // For a file written before its name was known (an unnamed file given its name later).
    void SetDisplayName(std::string name) { m_name = std::move(name); }
    bool CanWrite() const { return m_canWrite; }
    // Closes the descriptor now; throws EStreamError when the close reports a write failure.
    void Close();
    // The descriptor is at position (just opened: 0), so that Position and SetPosition need not ask.
    void KnowPosition(int64_t position) { m_position = position; }
    // Reads give the zeros of the file's holes without reading them (found with SEEK_DATA and SEEK_HOLE), so
    // that a sparse file costs only its data to read; the bytes read are the same.
    void ReadHolesAsZeros() { m_sparseReads = true; }
    // Writes leave whole blocks of zeros as holes (seeking over them; the size follows): for a new, empty file,
    // since a block passed over keeps what it held.
    void WriteZerosAsHoles();

protected:
    const std::string& Name() const { return m_name; }
    // The size of a file read from start to end as it was when opened: Size does not look again.
    void KnowSize(int64_t size) { m_snapshotSize = size; }

private:
    size_t ReadPlain(void* buffer, size_t n);
    size_t WritePlain(const void* buffer, size_t n);
    size_t ReadSparse(void* buffer, size_t n);
    size_t WriteSparse(const void* buffer, size_t n);
    // Finds the data at or after at: m_holeFrom = at, then zeros up to m_dataFrom and data up to m_dataEnd
    // (both the end of the file when only a hole follows). False when the file system cannot say.
    bool FindData(int64_t at);

    int m_fd;
    std::string m_name;
    bool m_canWrite;
    int m_writeError = 0;
    int64_t m_position = -1;  // the descriptor's offset, -1 until known; every read, write and seek goes through here
    int64_t m_snapshotSize = -1;
    uint64_t m_writeBehind = 0;
    uint64_t m_notSent = 0;  // bytes written since the write-back was last started
    bool m_sparseReads = false;
    int64_t m_holeFrom = 0, m_dataFrom = 0, m_dataEnd = 0;  // what FindData found
    bool m_sparseWrites = false;
    int64_t m_extent = 0;  // the file's size as far as these writes made it
};

}  // namespace sorvel
