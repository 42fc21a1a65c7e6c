/*
 * Provides the stream helpers shared by every stream and a stream kept in memory. ReadBuffer and
 * WriteBuffer throw unless the whole count was moved, and CopyFrom relies on them. The memory
 * stream keeps a byte vector and a position that may lie past its end.
 */
#include "platform/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/FaultHook.h"

namespace sorvel {

// Each thread has its own slot, which stays null until something stores a plan in it.
IFileFaultPlan*& ThreadFileFaultPlan() {
    thread_local IFileFaultPlan* plan = nullptr;
    return plan;
}

void TStream::ReadBuffer(void* buffer, size_t n) {
    if (Read(buffer, n) != n) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, size_t n) {
    if (Write(buffer, n) != n) {
        const int err = LastWriteError();
        // A zero from LastWriteError means no system error is known, so the message carries no
        // error text.
        if (err == 0) throw EStreamError("Stream write error");
        throw EStreamError(std::string("Stream write error. ") + std::strerror(err), err);
    }
}

int64_t TStream::CopyFrom(TStream& src, int64_t count) {
    // A negative count means the rest of src, and it never falls below zero when the position lies
    // past the end.
    if (count < 0) count = std::max<int64_t>(0, src.Size() - src.Position());
    // The buffer holds at most 1 MiB plus one byte; a count of 10 gives an 11-byte buffer, and a
    // count of 0 still gives one byte.
    std::vector<uint8_t> buf(size_t(std::min<int64_t>(count, 1 << 20)) + 1);
    int64_t done = 0;
    while (done < count) {
        size_t chunk = size_t(std::min<int64_t>(count - done, int64_t(buf.size())));
        src.ReadBuffer(buf.data(), chunk);
        WriteBuffer(buf.data(), chunk);
        done += int64_t(chunk);
    }
    return done;
}

// ---- memory stream ------------------------------------------------------------------------------

size_t TMemoryStream::Read(void* buffer, size_t n) {
    if (m_pos >= int64_t(m_data.size())) return 0;
    size_t k = std::min(n, m_data.size() - size_t(m_pos));
    std::memcpy(buffer, m_data.data() + m_pos, k);
    m_pos += int64_t(k);
    return k;
}

size_t TMemoryStream::Write(const void* buffer, size_t n) {
    if (n == 0) return 0;
    size_t end = size_t(m_pos) + n;
    // A write after a seek past the end grows the vector, and the gap is filled with zeros.
    if (end > m_data.size()) m_data.resize(end);
    std::memcpy(m_data.data() + m_pos, buffer, n);
    m_pos = int64_t(end);
    return n;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? m_pos : int64_t(m_data.size());
    int64_t p = base + offset;
    if (p < 0) throw EStreamError("Seek before the start of a memory stream");
    m_pos = p;
    return m_pos;
}

void TMemoryStream::SetSize(int64_t size) {
    if (size < 0) throw EStreamError("Negative stream size");
    m_data.resize(size_t(size));
    // The position is pulled back to the new end so that it never lies past the data after a
    // shrink.
    if (m_pos > size) m_pos = size;
}

}  // namespace sorvel
