/*
 * Runs a fixed pool of threads over numbered job slots. Submit clears a slot's done flag and
 * queues the job. A worker in Run takes a job under the shared mutex, runs the work function
 * outside it, then sets the flag again. Wait blocks until that flag is set. One mutex guards the
 * queue, the done flags and both the stop and waited-for flags.
 */
#include "engine/BlockWorkers.h"

#include <algorithm>

namespace sorvel {

TBlockWorkers::TBlockWorkers(unsigned Workers, size_t Slots, TWork Work)
    : m_work(std::move(Work)), m_done(Slots, 1) {
    m_threads.reserve(Workers);
    try {
        for (unsigned w = 0; w < Workers; ++w) m_threads.emplace_back([this, w] { Run(w); });
    } catch (...) {
        // The constructor did not finish, so the destructor will not run; the threads already
        // started are joined here before rethrowing.
        Stop();
        throw;
    }
}

TBlockWorkers::~TBlockWorkers() { Stop(); }

void TBlockWorkers::Stop() noexcept {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_hasWork.notify_all();
    for (auto& t : m_threads)
        if (t.joinable()) t.join();
}

void TBlockWorkers::Submit(size_t Slot, uint64_t Weight) {
    {
        std::lock_guard lock(m_mutex);
        // The slot is marked pending under the same lock that queues it, so a later Wait sees it
        // as not done.
        m_done[Slot] = 0;
        m_queue.push_back({Slot, Weight});
    }
    m_hasWork.notify_one();
}

void TBlockWorkers::Wait(size_t Slot) {
    std::unique_lock lock(m_mutex);
    const auto queued = std::find_if(m_queue.begin(), m_queue.end(), [&](const TQueued& q) { return q.Slot == Slot; });
    if (queued != m_queue.end()) {
        const TQueued job = *queued;
        m_queue.erase(queued);
        m_queue.push_front(job);
        // The waited-for job is moved to the front and flagged, so the next free worker takes it
        // without weighing the others.
        m_waitedFor = true;
    }
    m_hasDone.wait(lock, [&] { return m_done[Slot] != 0; });
}

void TBlockWorkers::Run(unsigned Worker) {
    for (;;) {
        size_t slot;
        {
            std::unique_lock lock(m_mutex);
            m_hasWork.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            if (m_stop) return;
            auto next = m_queue.begin();
            // The scan uses a strict >, so for weights 3, 5, 5 the first 5 is taken.
            if (!m_waitedFor)
                for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
                    if (it->Weight > next->Weight) next = it;
            m_waitedFor = false;
            slot = next->Slot;
            m_queue.erase(next);
        }
        m_work(Worker, slot);
        {
            std::lock_guard lock(m_mutex);
            m_done[slot] = 1;
        }
        // Waiters for different slots share one condition, so every waiter is woken and each one
        // rechecks its own flag.
        m_hasDone.notify_all();
    }
}

}  // namespace sorvel
