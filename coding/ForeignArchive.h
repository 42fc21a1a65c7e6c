// Archives of other kinds, read through libarchive: tar (ustar, pax, GNU) plain or compressed with gzip,
// bzip2, xz, lzma, zstd, lz4 or compress; cpio; 7z; ISO 9660 (Rock Ridge); ar (and so .deb); RAR; and a
// single compressed file. Only reading: the entries' headers and data are handed on as they are, and the
// caller decides what becomes of them (names, links and sizes included: nothing here is trusted).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Stream.h"

namespace sorvel {

enum class TForeignEntryType { File, Directory, SymbolicLink, HardLink, Fifo, CharacterDevice, BlockDevice, Socket };

struct TForeignEntry {
    // The stored name: UTF-8 where the library can give it so, else the stored bytes; empty when the entry
    // has no name that can be read.
    std::string Name;
    TForeignEntryType Type = TForeignEntryType::File;
    uint32_t Permissions = 0;               // the mode's permission bits (07777)
    int64_t Size = -1;                      // the data the entry declares; -1: none declared
    std::optional<int64_t> Modified;        // seconds since 1970
    std::string LinkTarget;                 // a symbolic link's text, or the name a hard link names
    bool Encrypted = false;
};

// An archive the library cannot read (or not without a password): what() is its reason in plain words.
class EForeignArchive : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TForeignArchive {
public:
    // Reads Source (from its start), which stays the caller's and must outlive this object.
    explicit TForeignArchive(TStream& Source);
    ~TForeignArchive();
    TForeignArchive(const TForeignArchive&) = delete;
    TForeignArchive& operator=(const TForeignArchive&) = delete;

    // Whether Source holds an archive of a kind read here, judged by its content. A stream that is neither
    // compressed nor one of those archives is not (the caller's own kinds are never taken).
    static bool Recognises(TStream& Source);

    // Every entry's header, in archive order, up to damage after the first. A single compressed file gives one
    // entry without a name whose size is found by decoding it (as far as it decodes). Raises EForeignArchive
    // when no entry can be read, or an entry is encrypted.
    std::vector<TForeignEntry> ReadEntries();
    // The kind read by ReadEntries: "tar", "tar.gz", "cpio", "7z", "iso", "ar", "rar", "gz", "xz", ...
    const std::string& Kind() const { return m_kind; }
    // Whether the archive is a single compressed file (one entry, no headers of its own).
    bool SingleStream() const { return m_singleStream; }

    // Makes entry Index current (reading on, or again from the start when it lies behind); its data is then
    // read by ReadData. Raises EForeignArchive when the archive breaks off before it.
    void OpenEntry(int64_t Index);
    // Up to Size bytes of the current entry's data; 0 at its end. Raises EForeignArchive on damaged data.
    size_t ReadData(void* Buffer, size_t Size);
    // After the last entry's data: whether the archive ends as its format and compression say it must
    // (the check sums of a compressed stream are often only at its end).
    bool EndsCleanly();

private:
    struct TLocale;
    struct TState;
    void Restart();
    bool NextHeader(TForeignEntry* Entry);
    // Whether the compressed stream around the archive decodes to its end with its check sums.
    bool CompressionIntact();

    TStream& m_source;
    std::unique_ptr<TLocale> m_locale;  // outlives every reader state, which is made and dropped under it
    std::unique_ptr<TState> m_state;
    std::string m_kind;
    bool m_singleStream = false;
    int64_t m_current = -1;       // the entry whose header was read last
    bool m_dataStarted = false;   // some of its data was read
};

}  // namespace sorvel
