#include "engine/BlockWorkers.h"

namespace sorvel {

TBlockWorkers::TBlockWorkers(unsigned Workers, size_t Slots, TWork Work)
    : m_work(std::move(Work)), m_done(Slots, 1) {
    m_threads.reserve(Workers);
    try {
        for (unsigned w = 0; w < Workers; ++w) m_threads.emplace_back([this, w] { Run(w); });
    } catch (...) {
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

void TBlockWorkers::Submit(size_t Slot) {
    {
        std::lock_guard lock(m_mutex);
        m_done[Slot] = 0;
        m_queue.push_back(Slot);
    }
    m_hasWork.notify_one();
}

void TBlockWorkers::Wait(size_t Slot) {
    std::unique_lock lock(m_mutex);
    m_hasDone.wait(lock, [&] { return m_done[Slot] != 0; });
}

void TBlockWorkers::Run(unsigned Worker) {
    for (;;) {
        size_t slot;
        {
            std::unique_lock lock(m_mutex);
            m_hasWork.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            if (m_stop) return;
            slot = m_queue.front();
            m_queue.pop_front();
        }
        m_work(Worker, slot);
        {
            std::lock_guard lock(m_mutex);
            m_done[slot] = 1;
        }
        m_hasDone.notify_all();
    }
}

}  // namespace sorvel
