#include "engine/CommitJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "coding/Crc32.h"
#include "platform/ByteOrder.h"
#include "platform/FileStream.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {

constexpr char kMagic[8] = {'S', 'V', 'D', 'Z', 'J', 'R', 'N', '1'};

struct THeader {
    int64_t Truncation = 0;
    int64_t OriginalLength = 0;
    int64_t ContentLength = 0;
    uint32_t ContentCrc = 0;

    void Encode(uint8_t* b) const {
        std::memcpy(b, kMagic, 8);
        StoreLE64(b + 8, uint64_t(Truncation));
        StoreLE64(b + 16, uint64_t(OriginalLength));
        StoreLE64(b + 24, uint64_t(ContentLength));
        StoreLE32(b + 32, ContentCrc);
        StoreLE32(b + 36, ~CalcCRC32(0xFFFFFFFFu, b, 36));
    }
    // False for anything but a complete, consistent header.
    bool Decode(const uint8_t* b) {
        if (std::memcmp(b, kMagic, 8) != 0) return false;
        if (LoadLE32(b + 36) != ~CalcCRC32(0xFFFFFFFFu, b, 36)) return false;
        Truncation = int64_t(LoadLE64(b + 8));
        OriginalLength = int64_t(LoadLE64(b + 16));
        ContentLength = int64_t(LoadLE64(b + 24));
        ContentCrc = LoadLE32(b + 32);
        return Truncation >= 0 && ContentLength >= 0 && OriginalLength == Truncation + ContentLength;
    }
};

// A journal of ours, complete or not: it starts with the magic (or with as much of it as was written).
bool IsOurs(TFileStream& journal) {
    uint8_t head[sizeof kMagic] = {};
    journal.SetPosition(0);
    const size_t n = journal.Read(head, sizeof head);
    return std::memcmp(head, kMagic, n) == 0;
}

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

}  // namespace

std::unique_ptr<TCommitJournal> TCommitJournal::Write(const std::string& archiveName, TStream& archive,
                                                      int64_t truncation) {
    const std::string name = NameFor(archiveName);
    // The archive is held for writing, so nobody else makes this name appear meanwhile.
    if (FileExists(name))
        throw EStreamError("Cannot create the commit journal \"" + name + "\". The file exists", EEXIST);
    auto stream = std::make_unique<TFileStream>(name, fm::Create);
    std::unique_ptr<TCommitJournal> journal(new TCommitJournal(name, std::move(stream)));
    TFileStream& out = *journal->m_stream;

    THeader header;
    header.Truncation = truncation;
    header.OriginalLength = archive.Size();
    header.ContentLength = header.OriginalLength - truncation;
    // The header is written last, so that a journal cut short by a crash never looks complete; until then
    // the magic alone marks the file as ours.
    uint8_t bytes[kHeaderSize] = {};
    std::memcpy(bytes, kMagic, sizeof kMagic);
    out.WriteBuffer(bytes, sizeof bytes);
    archive.SetPosition(truncation);
    header.ContentCrc = CopyWithCrc(archive, out, header.ContentLength);
    out.Flush();
    header.Encode(bytes);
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
    if (!FileExists(name)) return;
    // A journal of a commit that another engine is running right now must stay: the writer holds both
    // the archive (denying other writers) and the journal (exclusively). Readers do not stop a repair.
    std::unique_ptr<TFileStream> archive;
    std::unique_ptr<TFileStream> journal;
    try {
        journal = std::make_unique<TFileStream>(name, fm::OpenRead | fm::ShareExclusive);
        if (!IsOurs(*journal)) return;
        if (!FileExists(archiveName)) {
            // The archive is gone: its journal has nothing left to restore.
            journal.reset();
            DeleteFile(name);
            return;
        }
        archive = std::make_unique<TFileStream>(archiveName, fm::OpenReadWrite | fm::ShareDenyWrite);
    } catch (const EStreamError&) {
        return;
    }
    uint8_t bytes[kHeaderSize];
    THeader header;
    journal->SetPosition(0);
    bool valid = journal->Read(bytes, sizeof bytes) == sizeof bytes && header.Decode(bytes) &&
                 journal->Size() == kHeaderSize + header.ContentLength;
    if (valid) {
        // The content must be whole before a single byte of the archive is touched.
        std::vector<uint8_t> buf(1 << 20);
        uint32_t crc = 0xFFFFFFFFu;
        for (int64_t left = header.ContentLength; left > 0;) {
            size_t n = size_t(std::min<int64_t>(left, int64_t(buf.size())));
            journal->ReadBuffer(buf.data(), n);
            crc = CalcCRC32(crc, buf.data(), int64_t(n));
            left -= int64_t(n);
        }
        valid = ~crc == header.ContentCrc;
    }
    if (valid) {
        archive->SetSize(header.Truncation);
        archive->SetPosition(header.Truncation);
        journal->SetPosition(kHeaderSize);
        archive->CopyFrom(*journal, header.ContentLength);
        archive->SetSize(header.OriginalLength);
        archive->Flush();
    }
    journal.reset();
    archive.reset();
    DeleteFile(name);
    SyncDirectory(DirectoryOf(name));
}

}  // namespace sorvel
