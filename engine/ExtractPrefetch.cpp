#include "engine/ExtractPrefetch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/ItemIO.h"
#include "format/FormatConstants.h"
#include "format/LocalHeader.h"
#include "platform/DirectoryHandle.h"
#include "platform/OpenFileLimit.h"
#include "platform/UnnamedFile.h"

namespace sorvel {

const uint8_t* TArchiveReadAhead::Get(TStream& archive, uint64_t offset, size_t n) {
    if (offset < m_start || offset - m_start > m_size || m_size - (offset - m_start) < n) {
        if (m_capacity < n || m_capacity < kPiece) {
            m_capacity = std::max(n, kPiece);
            m_bytes = std::make_unique_for_overwrite<uint8_t[]>(m_capacity);
        }
        m_start = offset;
        archive.SetPosition(int64_t(offset));
        m_size = archive.Read(m_bytes.get(), std::max(n, kPiece));
        if (m_size < n) return nullptr;
    }
    return m_bytes.get() + (offset - m_start);
}

namespace {

// Buffers kept in a slot for the next job, up to this size: most items are small, and a fresh buffer for
// each costs page faults (and, when freed, an unmapping that stops every thread of the process).
constexpr size_t kKeptBuffer = 1u << 20;

void Recycle(std::vector<uint8_t>& buffer) {
    if (buffer.capacity() > kKeptBuffer) std::vector<uint8_t>().swap(buffer);
    buffer.clear();
}

// The plain bytes of a job, appended to a buffer that keeps its capacity from job to job.
class TAppendStream final : public TStream {
public:
    explicit TAppendStream(std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void* buffer, size_t n) override {
        const auto* p = static_cast<const uint8_t*>(buffer);
        m_bytes.insert(m_bytes.end(), p, p + n);
        return n;
    }
    int64_t Seek(int64_t, TSeekOrigin) override { return int64_t(m_bytes.size()); }
    int64_t Size() override { return int64_t(m_bytes.size()); }
    void SetSize(int64_t) override {}

private:
    std::vector<uint8_t>& m_bytes;
};

}  // namespace

TItemReadResult WriteDecodedItem(const TDecodedItem& item, TStream& output, const TItemDataEvents& events) {
    TItemReadResult result;
    // Writes the plain bytes up to end; false when the write fell short (nothing of it then counts).
    auto writeTo = [&](uint64_t end) {
        const uint64_t n = end - result.BytesWritten;
        if (n == 0) return true;
        if (item.FileIsOutput) {
            result.BytesWritten = end;  // written by the worker
            return true;
        }
        if (output.Write(item.Plain.data() + result.BytesWritten, size_t(n)) != n) return false;
        result.BytesWritten = end;
        return true;
    };
    for (const TDecodedItem::TStep& step : item.Progress) {
        if (!writeTo(step.WrittenBefore)) return TItemReadResult{false, result.BytesWritten};
        if (events.BeforeBlock && !events.BeforeBlock(step.Done, step.Total)) {
            result.Cancelled = true;
            result.Ok = true;  // as ReadNativeItemData: the caller's size check tells a cancelled item apart
            return result;
        }
    }
    // A worker's write fell short where one thread's would have: after the last progress call it made.
    if (item.FileIsOutput && item.FileFailed) return TItemReadResult{false, item.FileWritten};
    if (!item.FileIsOutput && !writeTo(item.Plain.size())) return TItemReadResult{false, result.BytesWritten};
    result = item.Result;
    return result;
}

TExtractPrefetch::TExtractPrefetch(unsigned workers)
    : m_jobs(kMaxJobs), m_workspaces(workers), m_maxFiles(OpenFileShare(kMaxJobs, 4, 0)), m_faultPlan(ThreadFileFaultPlan()) {
    for (size_t s = m_jobs.size(); s-- > 0;) m_free.push_back(s);
    m_workers = std::make_unique<TBlockWorkers>(workers, m_jobs.size(),
                                                [this](unsigned worker, size_t slot) { Decode(worker, m_jobs[slot]); });
}

TExtractPrefetch::~TExtractPrefetch() {
    m_stop = true;
    m_workers.reset();
    // The jobs' files, never given a name, vanish as they close.
}

void TExtractPrefetch::UseDirectory(const TDirectoryHandle& dir) {
    if (m_dir.Valid()) return;
    m_dir = dir.Duplicate();
    m_dirFd = m_dir.Fd();
}

bool TExtractPrefetch::WritesFiles() const {
    return !m_noFiles && m_fileSlots < m_maxFiles && (!m_faultPlan || m_faultPlan->CoversWorkers());
}

void TExtractPrefetch::CloseFile(TDecodedItem& item) {
    item.File.reset();
    --m_fileSlots;
}

THandleStream TExtractPrefetch::TakeFile(TDecodedItem& item) {
    THandleStream file(std::move(*item.File));
    item.File.reset();
    --m_fileSlots;
    return file;
}

namespace {

// A file written ahead: the decoder's writes (a block's plain bytes each, the pieces one thread writes) go to
// it, counted while none fell short.
class TFileAheadStream final : public TStream {
public:
    explicit TFileAheadStream(TDecodedItem& item) : m_item(item) {}
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void* buffer, size_t n) override {
        const size_t done = m_item.File->Write(buffer, n);
        if (done == n && !m_item.FileFailed) m_item.FileWritten += n;
        else m_item.FileFailed = true;
        return done;
    }
    int64_t Seek(int64_t, TSeekOrigin) override { return int64_t(m_item.FileWritten); }
    int64_t Size() override { return int64_t(m_item.FileWritten); }
    void SetSize(int64_t) override {}
    int LastWriteError() const override { return m_item.File->LastWriteError(); }

private:
    TDecodedItem& m_item;
};

}  // namespace

bool TExtractPrefetch::OpenFile(TJob& job) {
    const int dirFd = m_dirFd;
    if (dirFd < 0) return false;  // the target is not there yet
    const int fd = OpenUnnamedFile(dirFd);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) m_noFiles = true;
        return false;
    }
    job.Out.File.emplace(fd, std::string());
    job.Out.File->KnowPosition(0);
    job.Out.File->WriteZerosAsHoles();  // a sparse file comes back sparse
    ThreadFileFaultPlan() = m_faultPlan;  // covers the workers (WritesFiles)
    return true;
}

void TExtractPrefetch::Decode(unsigned worker, TJob& job) {
    job.Ok = false;
    TDecodedItem& item = job.Out;
    if (item.File) CloseFile(item);  // of the slot's previous job, never taken
    item.InFile = false;
    item.FileWritten = 0;
    item.FileFailed = false;
    item.Stamped.reset();
    item.ModeStamped = false;
    item.FileIsOutput = false;
    Recycle(item.Plain);
    item.Progress.clear();
    item.Result = TItemReadResult();
    if (m_stop || job.Dropped) {
        if (job.File) --m_fileSlots;  // none will be made
        return;
    }
    try {
        uint64_t at = 0;
        TStoredReader read = [&job, &at](void* buffer, size_t n) {
            if (job.Stored.size() - at < n) return false;
            std::memcpy(buffer, job.Stored.data() + at, n);
            at += n;
            return true;
        };
        if (job.ReadItself) {
            // Straight from the archive into the decoder's buffers, at the item's data behind its local header.
            uint8_t raw[TLocalHeader::Size];
            if (m_archive->ReadAt(raw, sizeof raw, job.HeaderOffset) != sizeof raw) throw std::exception();
            TLEReader r(raw, sizeof raw);
            const TLocalHeader local = TLocalHeader::Read(r);
            at = job.HeaderOffset + TLocalHeader::Size + local.FileNameLength + local.ExtraFieldLength;
            const uint64_t end = at + job.StoredSize;
            read = [this, &at, end](void* buffer, size_t n) {
                if (end - at < n || m_archive->ReadAt(buffer, n, at) != n) return false;
                at += n;
                return true;
            };
        }
        // Straight to the file when one is wanted and can be made, else to memory.
        item.InFile = job.File && OpenFile(job);
        if (!item.InFile) item.Plain.reserve(size_t(job.PlainSize));
        TAppendStream toMemory(item.Plain);
        TFileAheadStream toFile(item);
        TStream& out = item.InFile ? static_cast<TStream&>(toFile) : toMemory;
        bool stopped = false, asked = false;
        TItemDataEvents events;
        events.BeforeBlock = [&](double done, double total) {
            if (m_stop || job.Dropped) {
                stopped = true;
                return false;
            }
            item.Progress.push_back({done, total, item.InFile ? item.FileWritten : uint64_t(item.Plain.size())});
            return true;
        };
        // The password is asked for in the item's turn, on the calling thread.
        events.AskPassword = [&asked](std::string&) {
            asked = true;
            return false;
        };
        std::string password = job.Password;
        bool decoded = true;
        if (job.Decode)
            decoded = job.Decode(read, job.StoredSize, job.PlainSize, password, out, events, item.Result);
        else
            item.Result = ReadNativeItemData(read, job.StoredSize, job.PlainSize, password, out, events, 1,
                                             &m_workspaces[worker]);
        job.Ok = decoded && !stopped && !asked;
        if (item.InFile && job.Ok && !item.FileFailed) {
            StampFile(item.File->Handle(), job.File->Stamp, job.File->Mode);
            item.Stamped = job.File->Stamp;
            item.ModeStamped = job.File->Mode;
        }
    } catch (...) {
        job.Ok = false;  // the item is decoded again in its turn, where a failure is reported
    }
    if (item.File && !job.Ok) item.File.reset();  // vanishes
    if (job.File && !item.File) --m_fileSlots;  // none was made or kept
    Recycle(job.Stored);
}

bool TExtractPrefetch::HasRoom(uint64_t bytes) const {
    return !m_free.empty() && (m_queued.empty() || m_queuedBytes + bytes <= kByteBudget);
}

bool TExtractPrefetch::WantsMore() const {
    return m_queued.size() <= kMaxJobs / 2 && m_queuedBytes <= kByteBudget / 2;
}

bool TExtractPrefetch::IsQueued(uint64_t key) const {
    return std::any_of(m_queued.begin(), m_queued.end(), [&](size_t s) { return m_jobs[s].Key == key; });
}

TExtractPrefetch::TJob* TExtractPrefetch::NewJob(uint64_t key, size_t storedSize, uint64_t plainSize,
                                                 const std::string& password, const std::optional<TFileAhead>& file,
                                                 const TAheadDecode& decode) {
    const uint64_t bytes = storedSize + plainSize;
    if (!HasRoom(bytes) || IsQueued(key)) return nullptr;
    const size_t slot = m_free.back();
    m_free.pop_back();
    m_takenSlot.reset();
    TJob& job = m_jobs[slot];
    job.File = file && WritesFiles() ? file : std::nullopt;
    if (job.File) ++m_fileSlots;
    job.Key = key;
    job.StoredSize = storedSize;
    job.PlainSize = plainSize;
    job.Bytes = bytes;
    job.Password = password;
    job.Decode = decode;
    job.Dropped = false;
    m_queuedBytes += bytes;
    m_queued.push_back(slot);
    return &job;
}

void TExtractPrefetch::Submit(uint64_t key, const uint8_t* stored, size_t storedSize, uint64_t plainSize,
                              const std::string& password, const std::optional<TFileAhead>& file,
                              const TAheadDecode& decode) {
    TJob* job = NewJob(key, storedSize, plainSize, password, file, decode);
    if (!job) return;
    job->ReadItself = false;
    job->Stored.assign(stored, stored + storedSize);
    m_workers->Submit(m_queued.back());
}

void TExtractPrefetch::SubmitAt(uint64_t key, uint64_t headerOffset, size_t storedSize, uint64_t plainSize,
                                const std::string& password, const std::optional<TFileAhead>& file,
                                const TAheadDecode& decode) {
    if (!m_archive) return;
    TJob* job = NewJob(key, storedSize, plainSize, password, file, decode);
    if (!job) return;
    job->ReadItself = true;
    job->HeaderOffset = headerOffset;
    job->Stored.clear();
    m_workers->Submit(m_queued.back());
}

TDecodedItem* TExtractPrefetch::Take(uint64_t key, uint64_t storedSize, uint64_t plainSize,
                                     const std::string& password) {
    auto usable = [&](TJob& job) -> TDecodedItem* {
        if (!job.Ok || job.StoredSize != storedSize || job.PlainSize != plainSize || job.Password != password)
            return nullptr;
        return &job.Out;
    };
    if (m_takenSlot && m_jobs[*m_takenSlot].Key == key) return usable(m_jobs[*m_takenSlot]);
    if (!IsQueued(key)) return nullptr;
    // The jobs before it are not wanted any more: those not started are passed over, running ones stop.
    for (size_t s : m_queued) {
        if (m_jobs[s].Key == key) break;
        m_jobs[s].Dropped = true;
    }
    for (;;) {
        const size_t slot = m_queued.front();
        m_queued.pop_front();
        m_workers->Wait(slot);
        m_free.push_back(slot);  // its buffers stay as they are until the next Submit
        TJob& job = m_jobs[slot];
        m_queuedBytes -= job.Bytes;
        if (job.Key != key) continue;
        m_takenSlot = slot;
        return usable(job);
    }
}

}  // namespace sorvel
