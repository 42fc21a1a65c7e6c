// Test support: a plan of file-operation failures for the calling thread, installed for the life of a
// scope object (TSizeFaultPlan: for the extraction's workers too). Writes can fail on their Nth call or once N bytes went through; flush, truncate and
// rename on their Nth call. A one-shot fault fails one operation; a lasting one (a full disk) every one
// of its kind from then on.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/FaultHook.h"

namespace sorvel::test {

class TFaultPlan final : public IFileFaultPlan {
public:
    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

    // The Nth write call (1-based) writes nothing.
    static TFaultPlan FailWriteCall(uint64_t n, bool lasting = false) {
        TFaultPlan p;
        p.m_failWriteCall = n;
        p.m_lasting = lasting;
        return p;
    }
    // The write that would carry the total past n bytes writes only up to n.
    static TFaultPlan FailAfterBytes(uint64_t n, bool lasting = false) {
        TFaultPlan p;
        p.m_failAfterBytes = n;
        p.m_lasting = lasting;
        return p;
    }
    // The Nth flush, truncate, rename or file-system synchronisation (counted per kind) fails.
    static TFaultPlan FailCall(TFileOp op, uint64_t n, bool lasting = false) {
        TFaultPlan p;
        if (op == TFileOp::foWrite) return FailWriteCall(n, lasting);
        p.m_failOp = op;
        p.m_failOpCall = n;
        p.m_lasting = lasting;
        return p;
    }
    // Besides the plan's own fault, every call of op fails (a second, lasting fault of another kind).
    TFaultPlan& AlwaysFail(TFileOp op) {
        m_alwaysFails[size_t(op)] = true;
        return *this;
    }
    // Counts only: nothing fails.
    static TFaultPlan CountOnly() { return TFaultPlan(); }

    size_t AdmitWrite(size_t n) override {
        std::lock_guard<std::mutex> lock(m_lock.Mutex);
        ++m_writeCalls;
        size_t admitted = n;
        if (m_faulted) {
            if (m_lasting && m_faultKind == TFileOp::foWrite) admitted = 0;
        } else if (m_writeCalls == m_failWriteCall) {
            admitted = 0;
        } else if (m_failAfterBytes != kNever && m_bytes + n > m_failAfterBytes) {
            admitted = size_t(m_failAfterBytes - m_bytes);
        }
        if (!m_faulted && admitted < n) Fault(TFileOp::foWrite);
        m_bytes += admitted;
        return admitted;
    }

    bool Admit(TFileOp op) override {
        std::lock_guard<std::mutex> lock(m_lock.Mutex);
        const uint64_t call = ++m_calls[size_t(op)];
        if (m_alwaysFails[size_t(op)]) return false;
        if (m_faulted && m_lasting && m_faultKind == op) return false;
        if (!m_faulted && op == m_failOp && call == m_failOpCall) {
            Fault(op);
            return false;
        }
        return true;
    }

    bool Faulted() const {
        std::lock_guard<std::mutex> lock(m_lock.Mutex);
        return m_faulted;
    }
    uint64_t WriteCalls() const {
        std::lock_guard<std::mutex> lock(m_lock.Mutex);
        return m_writeCalls;
    }
    uint64_t BytesWritten() const {
        std::lock_guard<std::mutex> lock(m_lock.Mutex);
        return m_bytes;
    }
    uint64_t Calls(TFileOp op) const {
        std::lock_guard<std::mutex> lock(m_lock.Mutex);
        return op == TFileOp::foWrite ? m_writeCalls : m_calls[size_t(op)];
    }

private:
    // The extraction's flusher thread consults the plan of the thread that made its batch: one lock for both.
    // A copy of a plan gets a lock of its own.
    struct TLock {
        std::mutex Mutex;
        TLock() = default;
        TLock(const TLock&) {}
        TLock& operator=(const TLock&) { return *this; }
    };
    mutable TLock m_lock;

    void Fault(TFileOp op) {
        m_faulted = true;
        m_faultKind = op;
    }

    uint64_t m_failWriteCall = kNever;
    uint64_t m_failAfterBytes = kNever;
    TFileOp m_failOp = TFileOp::foWrite;
    uint64_t m_failOpCall = kNever;
    bool m_lasting = false;

    bool m_faulted = false;
    TFileOp m_faultKind = TFileOp::foWrite;
    uint64_t m_writeCalls = 0;
    uint64_t m_bytes = 0;
    uint64_t m_calls[5] = {};
    bool m_alwaysFails[5] = {};
};

// A full disk for every write of one of the given sizes, whichever thread makes it: its faults do not depend on
// the order of the writes, so the extraction's workers write files ahead under it too (CoversWorkers). Such a
// write gets half of its bytes through. Counts the writes made on threads other than the creating one.
class TSizeFaultPlan final : public IFileFaultPlan {
public:
    explicit TSizeFaultPlan(std::vector<size_t> sizes) : m_sizes(std::move(sizes)), m_owner(std::this_thread::get_id()) {}

    size_t AdmitWrite(size_t n) override {
        if (std::this_thread::get_id() != m_owner) ++m_otherThreadWrites;
        return std::find(m_sizes.begin(), m_sizes.end(), n) != m_sizes.end() ? n / 2 : n;
    }
    bool Admit(TFileOp) override { return true; }
    bool CoversWorkers() const override { return true; }
    uint64_t OtherThreadWrites() const { return m_otherThreadWrites; }

private:
    const std::vector<size_t> m_sizes;
    const std::thread::id m_owner;
    std::atomic<uint64_t> m_otherThreadWrites{0};
};

// Installs a plan for the calling thread until the end of the scope (the previous one comes back).
class TFaultScope {
public:
    explicit TFaultScope(IFileFaultPlan& plan) : m_previous(ThreadFileFaultPlan()) { ThreadFileFaultPlan() = &plan; }
    ~TFaultScope() { ThreadFileFaultPlan() = m_previous; }
    TFaultScope(const TFaultScope&) = delete;
    TFaultScope& operator=(const TFaultScope&) = delete;

private:
    IFileFaultPlan* m_previous;
};

}  // namespace sorvel::test
