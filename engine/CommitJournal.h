// The rollback journal of a commit: the archive's bytes behind the truncation point, kept durable beside
// the archive ("<archive>.dzj") until the new directory is on disk. Deleting it is the commit point; an
// interrupted commit is undone from it when the archive is opened next.
//
// The journal lies in the archive's directory, where others may be able to create files (a shared
// directory): it is bound to its archive (device, inode, name, the length before the commit and a check
// sum of the saved bytes), created private and never through a link, and applied only when every one of
// those facts holds and the file belongs to the archive's owner (or root). Anything else at its name is
// neither applied nor deleted: opening the archive stops with a plain report instead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileStream.h"
#include "platform/Files.h"
#include "platform/Stream.h"

namespace sorvel {

// What a journal's header says, and whether it is whole.
struct TJournalHeader {
    static constexpr size_t kNameCapacity = 252;  // a file name's longest base name fits

    bool Complete = false;     // false while the saved bytes are being written (the archive is untouched)
    uint64_t Device = 0;       // the archive's device and inode at the commit
    uint64_t Inode = 0;
    int64_t Truncation = 0;    // where the archive was cut
    int64_t OriginalLength = 0;
    int64_t ContentLength = 0; // bytes saved behind the header: OriginalLength - Truncation
    uint32_t ContentCrc = 0;
    std::string ArchiveName;   // the archive's base name
};

// The facts a journal is checked against: its own file and its archive's, as the system reports them.
struct TJournalFacts {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t ArchiveSize = 0;
    int64_t JournalSize = 0;
    std::string ArchiveName;  // base name
};

class TCommitJournal {
public:
    static constexpr int64_t kHeaderSize = 320;

    // "<archive>.dzj"; for a base name too long for that, its start with a check sum of the whole name.
    static std::string NameFor(const std::string& archiveName);
    // How a header names its archive: the base name, or for one longer than kNameCapacity its start with a
    // check sum of the whole name.
    static std::string HeaderNameFor(const std::string& archiveName);

    // Saves archive[truncation, end) into a new journal and makes it durable (file and directory)
    // before returning. The journal is created new with mode 0600, never through a symbolic link. Throws
    // EStreamError when it cannot, or when anything exists at the journal's name (a journal still waiting
    // for recovery, a file that is not ours, a link): it is never replaced.
    static std::unique_ptr<TCommitJournal> Write(const std::string& archiveName, TStream& archive, int64_t truncation);

    // At open: when archiveName has a journal and nobody else writes the archive, a journal that passes
    // every check puts the old bytes back, and one of this archive whose writing was cut short (the archive
    // was not touched yet) is discarded. Anything else at the journal's name is left as it is and raises
    // EDZVException (TNativeError::JournalRefused) saying why in plain words.
    static void Recover(const std::string& archiveName);

    // The kHeaderSize bytes of a header (with its own check sum).
    static void EncodeHeader(const TJournalHeader& header, uint8_t* bytes);
    // The header of a journal's first bytes; false when they are not a well-formed header of ours.
    static bool DecodeHeader(const uint8_t* bytes, size_t size, TJournalHeader& header);
    // Empty when the file journal (as opened) may be trusted for an archive owned by archiveOwner: a regular
    // file with one name, owned by the archive's owner or by root; else the reason.
    static std::string FileRefusal(const TFileFacts& journal, uint32_t archiveOwner);
    // Empty when a complete header may be applied to the archive described by facts, else the reason.
    static std::string Refusal(const TJournalHeader& header, const TJournalFacts& facts);

    TFileStream& Content() { return *m_stream; }  // positions count from kHeaderSize
    // The commit point: the journal goes (durably). Never throws.
    void Remove() noexcept;
    // Leaves the journal on disk for the next open to recover from (the archive could not be put back).
    void Keep() noexcept;
    // A journal that was neither kept nor removed is removed: the archive was not touched.
    ~TCommitJournal() { Remove(); }

private:
    TCommitJournal(std::string name, std::unique_ptr<TFileStream> stream)
        : m_name(std::move(name)), m_stream(std::move(stream)) {}
    std::string m_name;
    std::unique_ptr<TFileStream> m_stream;
};

}  // namespace sorvel
