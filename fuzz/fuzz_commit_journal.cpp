// Hostile rollback journals beside an archive. Recovery either refuses (EDZVException: the archive and the
// journal stay byte for byte as they were) or applies and removes the journal, never growing the archive
// beyond the bytes the journal really holds. Anything else (another exception, a broken promise, a sanitizer
// report, a hang) is a finding.
//
// The first input byte steers: bit 0 puts the real device, inode and name into a header built from the
// input (so that the checks behind the binding are reached), bit 1 also gives it the true check sum of its
// saved bytes (so that the restoring path runs).
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "coding/Crc32.h"
#include "engine/CommitJournal.h"
#include "format/Errors.h"
#include "platform/ByteOrder.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    ::unlink(path.c_str());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

const std::string& Scratch() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp ? tmp : "/tmp");
        std::string d = base + "/sorvel-fuzz-journal-" + std::to_string(::getpid());
        ::mkdir(d.c_str(), 0700);
        return d;
    }();
    return dir;
}

int64_t Field(const uint8_t* p) { return int64_t(sorvel::LoadLE64(p) & 0xFFFFF); }  // small, to stay on disk

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sorvel;
    if (size > (1u << 16)) return 0;
    const std::string archive = Scratch() + "/a.kvx";
    const std::string journal = TCommitJournal::NameFor(archive);
    std::string archiveBytes(3000, '\0');
    for (size_t i = 0; i < archiveBytes.size(); ++i) archiveBytes[i] = char(i * 31 + (i >> 7));
    WriteAll(archive, archiveBytes);

    std::string journalBytes(reinterpret_cast<const char*>(data), size);
    if (size >= 1 + 29 && (data[0] & 1)) {
        struct stat st {};
        if (::stat(archive.c_str(), &st) != 0) std::abort();
        TJournalHeader h;
        h.Complete = (data[1] & 1) != 0;
        h.Device = uint64_t(st.st_dev);
        h.Inode = uint64_t(st.st_ino);
        h.Truncation = Field(data + 2);
        h.OriginalLength = Field(data + 10);
        h.ContentLength = Field(data + 18);
        h.ContentCrc = LoadLE32(data + 26);
        h.ArchiveName = "a.kvx";
        std::string content(reinterpret_cast<const char*>(data) + 30, size - 30);
        if (data[0] & 2) h.ContentCrc = ~CalcCRC32(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(content.data()),
                                                     int64_t(content.size()));
        std::vector<uint8_t> header(static_cast<size_t>(TCommitJournal::kHeaderSize));
        TCommitJournal::EncodeHeader(h, header.data());
        journalBytes = std::string(header.begin(), header.end()) + content;
    }
    WriteAll(journal, journalBytes);

    bool refused = false;
    try {
        TCommitJournal::Recover(archive);
    } catch (const EDZVException&) {
        refused = true;
    }
    const std::string after = ReadAll(archive);
    struct stat st {};
    const bool journalLeft = ::lstat(journal.c_str(), &st) == 0;
    if (refused) {
        // Nothing applied, nothing deleted.
        if (after != archiveBytes || !journalLeft || ReadAll(journal) != journalBytes) std::abort();
    } else {
        if (journalLeft) std::abort();
        if (after.size() > archiveBytes.size() + journalBytes.size()) std::abort();
    }
    ::unlink(journal.c_str());
    return 0;
}
