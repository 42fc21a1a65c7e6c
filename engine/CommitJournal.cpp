#include "engine/CommitJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "coding/Crc32.h"
#include "format/Errors.h"
#include "platform/ByteOrder.h"
#include "platform/FileStream.h"
#include "platform/Files.h"
#include "platform/HandleStream.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {

constexpr int kNativeJournalRefused = 55;

constexpr char kMagic[8] = {'S', 'V', 'D', 'Z', 'J', 'R', 'N', '2'};
constexpr uint32_t kStateWriting = 1;
constexpr uint32_t kStateComplete = 2;

// Header layout (little-endian): magic, state, name length, device, inode, truncation, original length,
// content length, content CRC, the archive's base name (zero-padded), reserved, the header's own CRC.
constexpr size_t kStateAt = 8;
constexpr size_t kNameLengthAt = 12;
constexpr size_t kDeviceAt = 16;
constexpr size_t kInodeAt = 24;
constexpr size_t kTruncationAt = 32;
constexpr size_t kOriginalAt = 40;
constexpr size_t kContentAt = 48;
constexpr size_t kContentCrcAt = 56;
constexpr size_t kNameAt = 60;
constexpr size_t kHeaderCrcAt = kNameAt + TJournalHeader::kNameCapacity + 4;
static_assert(kHeaderCrcAt + 4 == size_t(TCommitJournal::kHeaderSize));

std::string DirectoryOf(const std::string& path) {
    std::string dir = ExtractFilePath(path);
    return dir.empty() ? "." : dir;
}

// Copies count bytes between streams, returning the CRC of what went through.
uint32_t CopyWithCrc(TStream& from, TStream& to, int64_t count) {
    std::vector<uint8_t> buf(size_t(std::min<int64_t>(std::max<int64_t>(count, 1), 1 << 20)));
    uint32_t crc = 0xFFFFFFFFu;
    while (count > 0) {
        size_t n = size_t(std::min<int64_t>(count, int64_t(buf.size())));
        from.ReadBuffer(buf.data(), n);
        to.WriteBuffer(buf.data(), n);
        crc = CalcCRC32(crc, buf.data(), int64_t(n));
        count -= int64_t(n);
    }
    return ~crc;
}

// The archive's identity as the open stream (or, for a stream without a descriptor, the path) shows it.
TFileFacts Identify(const std::string& archiveName, TStream& archive) {
    if (auto* handle = dynamic_cast<THandleStream*>(&archive)) return FileFactsOf(handle->Handle());
    return FileFactsOf(archiveName, true);
}

[[noreturn]] void Refuse(const std::string& journal, const std::string& archive, const std::string& reason) {
    throw EDZVException(kNativeJournalRefused, archive, {journal, reason});
}

// The name itself when it has at most limit bytes, else its start, "~" and the CRC-32 of the whole in hexadecimal.
std::string Shortened(const std::string& name, size_t limit) {
    if (name.size() <= limit) return name;
    static constexpr char kHex[] = "0123456789abcdef";
    const uint32_t crc = ~CalcCRC32(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(name.data()), int64_t(name.size()));
    std::string out = name.substr(0, limit - 9) + "~";
    for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(crc >> shift) & 0xF];
    return out;
}

constexpr size_t kLongestBaseName = 255;  // NAME_MAX of the file systems we meet

}  // namespace

std::string TCommitJournal::NameFor(const std::string& archiveName) {
    const std::string base = ExtractFileName(archiveName);
    return archiveName.substr(0, archiveName.size() - base.size()) + Shortened(base, kLongestBaseName - 4) + ".dzj";
}

std::string TCommitJournal::HeaderNameFor(const std::string& archiveName) {
    return Shortened(ExtractFileName(archiveName), TJournalHeader::kNameCapacity);
}

std::string TCommitJournal::FileRefusal(const TFileFacts& journal, uint32_t archiveOwner) {
    if (!journal.Exists) return "it cannot be examined";
    if (!journal.IsRegular) return "it is not a regular file";
    if (journal.Owner != archiveOwner && journal.Owner != 0) return "it belongs to another user than the archive";
    if (journal.Links != 1) return "it has more than one name (hard links)";
    return std::string();
}

void TCommitJournal::EncodeHeader(const TJournalHeader& h, uint8_t* b) {
    std::memset(b, 0, size_t(TCommitJournal::kHeaderSize));
    std::memcpy(b, kMagic, sizeof kMagic);
    StoreLE32(b + kStateAt, h.Complete ? kStateComplete : kStateWriting);
    StoreLE32(b + kNameLengthAt, uint32_t(h.ArchiveName.size()));
    StoreLE64(b + kDeviceAt, h.Device);
    StoreLE64(b + kInodeAt, h.Inode);
    StoreLE64(b + kTruncationAt, uint64_t(h.Truncation));
    StoreLE64(b + kOriginalAt, uint64_t(h.OriginalLength));
    StoreLE64(b + kContentAt, uint64_t(h.ContentLength));
    StoreLE32(b + kContentCrcAt, h.ContentCrc);
    std::memcpy(b + kNameAt, h.ArchiveName.data(), h.ArchiveName.size());
    StoreLE32(b + kHeaderCrcAt, ~CalcCRC32(0xFFFFFFFFu, b, int64_t(kHeaderCrcAt)));
}

bool TCommitJournal::DecodeHeader(const uint8_t* b, size_t size, TJournalHeader& h) {
    if (size < size_t(kHeaderSize)) return false;
    if (std::memcmp(b, kMagic, sizeof kMagic) != 0) return false;
    if (LoadLE32(b + kHeaderCrcAt) != ~CalcCRC32(0xFFFFFFFFu, b, int64_t(kHeaderCrcAt))) return false;
    const uint32_t state = LoadLE32(b + kStateAt);
    const uint32_t nameLength = LoadLE32(b + kNameLengthAt);
    if ((state != kStateWriting && state != kStateComplete) || nameLength == 0 ||
        nameLength > TJournalHeader::kNameCapacity)
        return false;
    h.Complete = state == kStateComplete;
    h.Device = LoadLE64(b + kDeviceAt);
    h.Inode = LoadLE64(b + kInodeAt);
    h.Truncation = int64_t(LoadLE64(b + kTruncationAt));
    h.OriginalLength = int64_t(LoadLE64(b + kOriginalAt));
    h.ContentLength = int64_t(LoadLE64(b + kContentAt));
    h.ContentCrc = LoadLE32(b + kContentCrcAt);
    h.ArchiveName.assign(reinterpret_cast<const char*>(b + kNameAt), nameLength);
    return true;
}

std::string TCommitJournal::Refusal(const TJournalHeader& h, const TJournalFacts& f) {
    if (h.ArchiveName != f.ArchiveName || h.Device != f.Device || h.Inode != f.Inode)
        return "it belongs to another archive";
    if (!h.Complete) return std::string();  // binding is all an unfinished journal can show
    // Every field within the real sizes: the archive was cut at the truncation point and grown from there,
    // and the journal holds exactly the saved bytes, so nothing can be made to grow beyond what was there.
    if (h.Truncation < 0 || h.ContentLength < 0 || h.Truncation > f.ArchiveSize ||
        h.ContentLength > f.JournalSize - kHeaderSize || f.JournalSize - kHeaderSize != h.ContentLength ||
        h.OriginalLength != h.Truncation + h.ContentLength)
        return "its sizes do not fit the archive and the journal";
    return std::string();
}

std::unique_ptr<TCommitJournal> TCommitJournal::Write(const std::string& archiveName, TStream& archive,
                                                      int64_t truncation) {
    const std::string name = NameFor(archiveName);
    TJournalHeader header;
    header.ArchiveName = HeaderNameFor(archiveName);
    if (header.ArchiveName.empty())
        throw EStreamError("Cannot create the commit journal \"" + name + "\". The archive has no name", EINVAL);
    const TFileFacts st = Identify(archiveName, archive);
    if (!st.Exists)
        throw EStreamError("Cannot create the commit journal \"" + name + "\". " + std::strerror(st.Error), st.Error);
    header.Device = st.Device;
    header.Inode = st.Inode;
    header.Truncation = truncation;
    header.OriginalLength = archive.Size();
    header.ContentLength = header.OriginalLength - truncation;

    // The header first, bound to the archive but marked unfinished, and only then the journal's name: a
    // journal cut short by a crash is recognised as this archive's and as one that was never needed, and
    // none is ever seen without its header. The finished header comes last.
    uint8_t bytes[kHeaderSize];
    EncodeHeader(header, bytes);
    std::unique_ptr<TFileStream> stream;
    try {
        stream = std::make_unique<TFileStream>(TFileStream::CreateUnnamed(name));
        stream->WriteBuffer(bytes, sizeof bytes);
        stream->Publish();
    } catch (const EStreamError& e) {
        if (e.OsError() == EEXIST)
            throw EStreamError("Cannot create the commit journal \"" + name + "\". The file exists", EEXIST);
        throw;
    }
    std::unique_ptr<TCommitJournal> journal(new TCommitJournal(name, std::move(stream)));
    TFileStream& out = *journal->m_stream;
    archive.SetPosition(truncation);
    header.ContentCrc = CopyWithCrc(archive, out, header.ContentLength);
    out.Flush();
    header.Complete = true;
    EncodeHeader(header, bytes);
    out.SetPosition(0);
    out.WriteBuffer(bytes, sizeof bytes);
    out.Flush();
    if (!SyncDirectory(DirectoryOf(name))) throw EStreamError("Cannot make the commit journal durable");
    return journal;
}

void TCommitJournal::Remove() noexcept {
    if (m_name.empty()) return;
    m_stream.reset();
    DeleteFile(m_name);
    SyncDirectory(DirectoryOf(m_name));
    m_name.clear();
}

void TCommitJournal::Keep() noexcept {
    m_stream.reset();
    m_name.clear();
}

void TCommitJournal::Recover(const std::string& archiveName) {
    const std::string name = NameFor(archiveName);
    const TFileFacts link = FileFactsOf(name, false);
    if (!link.Exists) {
        if (link.Error == ENOENT || link.Error == ENOTDIR) return;
        Refuse(name, archiveName, std::string("it cannot be examined: ") + std::strerror(link.Error));
    }
    if (link.IsLink) Refuse(name, archiveName, "it is a symbolic link");
    if (!link.IsRegular) Refuse(name, archiveName, "it is not a regular file");

    const TFileFacts archiveState = FileFactsOf(archiveName, true);
    if (!archiveState.Exists) Refuse(name, archiveName, "the archive it would restore cannot be found");

    // A journal of a commit that another engine is running right now must stay: the writer holds both
    // the archive (denying other writers) and the journal (exclusively). Readers do not stop a repair.
    std::unique_ptr<TFileStream> journal;
    try {
        journal = std::make_unique<TFileStream>(name, fm::OpenRead | fm::ShareExclusive | fm::NoFollow);
    } catch (const EStreamError& e) {
        if (e.OsError() == EBUSY) return;
        if (e.OsError() == ELOOP) Refuse(name, archiveName, "it is a symbolic link");
        Refuse(name, archiveName, std::string("it cannot be read: ") + std::strerror(e.OsError()));
    }
    // What was opened is what counts, whatever the name pointed to a moment before.
    const TFileFacts own = FileFactsOf(journal->Handle());
    if (const std::string refusal = FileRefusal(own, archiveState.Owner); !refusal.empty())
        Refuse(name, archiveName, refusal);

    uint8_t bytes[kHeaderSize];
    const size_t got = journal->Read(bytes, sizeof bytes);
    TJournalHeader header;
    if (std::memcmp(bytes, kMagic, std::min(got, sizeof kMagic)) != 0 || got == 0)
        Refuse(name, archiveName, "it is not a rollback journal of this program");
    if (!DecodeHeader(bytes, got, header)) Refuse(name, archiveName, "it is incomplete or damaged");

    std::unique_ptr<TFileStream> archive;
    try {
        archive = std::make_unique<TFileStream>(archiveName, fm::OpenReadWrite | fm::ShareDenyWrite);
    } catch (const EStreamError& e) {
        if (e.OsError() == EBUSY) return;  // a commit is running: its journal is its own business
        Refuse(name, archiveName,
               std::string("the archive cannot be opened for writing to apply it: ") + std::strerror(e.OsError()));
    }
    const TFileFacts target = FileFactsOf(archive->Handle());
    if (!target.Exists) Refuse(name, archiveName, "the archive cannot be examined");

    TJournalFacts facts;
    facts.Device = target.Device;
    facts.Inode = target.Inode;
    facts.ArchiveSize = target.Size;
    facts.JournalSize = own.Size;
    facts.ArchiveName = HeaderNameFor(archiveName);
    if (target.Owner != archiveState.Owner || target.Device != archiveState.Device ||
        target.Inode != archiveState.Inode)
        Refuse(name, archiveName, "the archive changed while it was examined");
    const std::string refusal = Refusal(header, facts);
    if (!refusal.empty()) Refuse(name, archiveName, refusal);

    if (header.Complete) {
        // The content must be whole before a single byte of the archive is touched.
        std::vector<uint8_t> buf(size_t(std::min<int64_t>(std::max<int64_t>(header.ContentLength, 1), 1 << 20)));
        uint32_t crc = 0xFFFFFFFFu;
        journal->SetPosition(kHeaderSize);
        for (int64_t left = header.ContentLength; left > 0;) {
            const size_t n = size_t(std::min<int64_t>(left, int64_t(buf.size())));
            if (journal->Read(buf.data(), n) != n) Refuse(name, archiveName, "it is shorter than it says");
            crc = CalcCRC32(crc, buf.data(), int64_t(n));
            left -= int64_t(n);
        }
        if (~crc != header.ContentCrc) Refuse(name, archiveName, "its saved bytes do not match their check sum");
        archive->SetSize(header.Truncation);
        archive->SetPosition(header.Truncation);
        journal->SetPosition(kHeaderSize);
        archive->CopyFrom(*journal, header.ContentLength);
        archive->SetSize(header.OriginalLength);
        archive->Flush();
    }
    // An unfinished journal of this archive: the commit stopped before it touched the archive.
    journal.reset();
    archive.reset();
    DeleteFile(name);
    SyncDirectory(DirectoryOf(name));
}

}  // namespace sorvel
