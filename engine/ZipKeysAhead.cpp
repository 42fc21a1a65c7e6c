/*
 * Runs PBKDF2 key derivation for WinZip AES items on a worker pool ahead of need, in 64 fixed job
 * slots that move between a free stack and a queue kept in submission order. Submit fills a free
 * slot and hands its index to the workers. Take waits on queued slots in order, returning each to
 * the free stack, until it reaches the one for its key. Submit and Take use the free and queued
 * lists without a lock of their own.
 */
#include "engine/ZipKeysAhead.h"

#include <algorithm>

#include "coding/SecureWipe.h"

namespace sorvel {

TZipKeysAhead::TZipKeysAhead(unsigned workers) : m_jobs(kSlots) {
    // Pushed in reverse, so popping from the back hands out slot 0 first.
    for (size_t s = m_jobs.size(); s-- > 0;) m_free.push_back(s);
    m_workers = std::make_unique<TBlockWorkers>(workers, m_jobs.size(), [this](unsigned, size_t slot) {
        TJob& job = m_jobs[slot];
        DeriveZipAesKeys(job.Password, job.Strength, job.Salt.data(), job.Keys);
    });
}

TZipKeysAhead::~TZipKeysAhead() {
    m_workers.reset();
    // The workers are stopped first, so no worker is still reading a password when it is wiped.
    for (TJob& job : m_jobs) SecureZero(job.Password.data(), job.Password.size());
}

void TZipKeysAhead::Submit(uint64_t key, const uint8_t* salt, uint8_t strength, const std::string& password) {
    // With no free slot the job is dropped; Take then returns false, and the caller derives the
    // keys itself.
    if (m_free.empty()) return;
    const size_t slot = m_free.back();
    m_free.pop_back();
    TJob& job = m_jobs[slot];
    job.Key = key;
    job.Salt.assign(salt, salt + ZipAesSaltSize(strength));
    job.Strength = strength;
    job.Password = password;
    m_queued.push_back(slot);
    m_workers->Submit(slot);
}

bool TZipKeysAhead::Take(uint64_t key, const uint8_t* salt, uint8_t strength, const std::string& password,
                         TZipAesKeys& keys) {
    // Checked before anything is dequeued, so asking for a key that was never queued does not
    // throw away jobs queued for later items.
    const bool queued =
        std::any_of(m_queued.begin(), m_queued.end(), [&](size_t s) { return m_jobs[s].Key == key; });
    if (!queued) return false;
    for (;;) {
        const size_t slot = m_queued.front();
        m_queued.pop_front();
        // Blocks until the worker has finished this slot, so its Keys are complete before they are
        // read and before the slot can be handed out again.
        m_workers->Wait(slot);
        m_free.push_back(slot);
        const TJob& job = m_jobs[slot];
        // A job queued earlier for another key is thrown away; its slot is already free again.
        if (job.Key != key) continue;
        // The job is used up even on a mismatch; keys are given only when the salt, strength and
        // password the derivation used all match.
        if (job.Strength != strength || job.Password != password ||
            !std::equal(job.Salt.begin(), job.Salt.end(), salt))
            return false;
        keys = job.Keys;
        return true;
    }
}

}  // namespace sorvel
