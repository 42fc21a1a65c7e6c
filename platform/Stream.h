// Byte streams: the abstract stream the engine reads and writes archives through, a file stream with
// emulated share modes, and a memory stream for in-memory archives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvel {

// A failure of the runtime's stream layer (short read or write, seek or truncate failure).
class EStreamError : public std::runtime_error {
public:
    explicit EStreamError(const std::string& message, int osError = 0)
        : std::runtime_error(message), m_osError(osError) {}
    int OsError() const { return m_osError; }
private:
    int m_osError;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Reads up to n bytes; returns how many were read (fewer only at the end of the stream).
    virtual size_t Read(void* buffer, size_t n) = 0;
    // Writes up to n bytes; returns how many were written (fewer when the device is full).
    virtual size_t Write(const void* buffer, size_t n) = 0;
    // Moves the position; returns the new position. Throws EStreamError on failure.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size() = 0;
    // Truncates or extends; the position is clamped to the new size.
    virtual void SetSize(int64_t size) = 0;
    // Pushes written data to the device (no-op where there is none).
    virtual void Flush() {}
    // The operating system's error number when the last write fell short (0: it did not, or not known).
    virtual int LastWriteError() const { return 0; }

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
    // Read or write exactly n bytes or throw EStreamError.
    void ReadBuffer(void* buffer, size_t n);
    void WriteBuffer(const void* buffer, size_t n);
    // Copies count bytes from src's position (count < 0: all that is left); returns the bytes copied.
    int64_t CopyFrom(TStream& src, int64_t count);
};

// Delphi-style open modes: low two bits access, next bits share mode; 0xFFFF creates (replacing).
namespace fm {
constexpr uint16_t OpenRead = 0x0000;
constexpr uint16_t OpenWrite = 0x0001;
constexpr uint16_t OpenReadWrite = 0x0002;
constexpr uint16_t ShareCompat = 0x0000;
constexpr uint16_t ShareExclusive = 0x0010;
constexpr uint16_t ShareDenyWrite = 0x0020;
constexpr uint16_t ShareDenyRead = 0x0030;
constexpr uint16_t ShareDenyNone = 0x0040;
constexpr uint16_t Create = 0xFFFF;
// With OpenRead | ShareDenyNone: the reader takes no share lock of its own (one system call less per file) but
// still stays out while a holder denies reading. Such a reader denies nothing; announcing it would only make
// a later exclusive opener of ours fail, which programs that take no share locks never do anyway.
constexpr uint16_t Unannounced = 0x0200;
// Creates a new file only (never an existing name, never through a symbolic link), mode 0600.
constexpr uint16_t CreateNew = 0xFFFE;
// Added to an open mode: a symbolic link at the path is refused, and a FIFO does not block the open.
constexpr uint16_t NoFollow = 0x0100;
// Added to an open mode: a FIFO does not block the open (links are followed).
constexpr uint16_t NoBlock = 0x0400;
}  // namespace fm

class TMemoryStream final : public TStream {
public:
    size_t Read(void* buffer, size_t n) override;
    size_t Write(const void* buffer, size_t n) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return int64_t(m_data.size()); }
    void SetSize(int64_t size) override;

    std::vector<uint8_t>& Data() { return m_data; }
    const std::vector<uint8_t>& Data() const { return m_data; }

private:
    std::vector<uint8_t> m_data;
    int64_t m_pos = 0;
};

}  // namespace sorvel
