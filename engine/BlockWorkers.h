// Worker threads for the blocks of one item: the caller hands jobs over by slot and takes them back in
// the order it chooses, so it can write the results in block order while later blocks are coded.
// A free worker takes the heaviest job queued (the first of equal ones, so equal weights keep the order
// of submission), except that a job the caller waits for goes first: long jobs start early and do not
// keep one core busy alone at the end, and the caller is never kept waiting behind them.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvel {

class TBlockWorkers {
public:
    // Work(worker, slot) runs on worker thread `worker` (0..Workers-1); it must not throw.
    using TWork = std::function<void(unsigned Worker, size_t Slot)>;

    // Starts Workers threads for jobs in slots 0..Slots-1. Throws std::system_error when a thread
    // cannot be started (the threads already started are stopped first).
    TBlockWorkers(unsigned Workers, size_t Slots, TWork Work);
    // Lets the jobs being worked on finish, drops the queued ones and joins the threads.
    ~TBlockWorkers();
    TBlockWorkers(const TBlockWorkers&) = delete;
    TBlockWorkers& operator=(const TBlockWorkers&) = delete;

    // Queues the job of Slot, which must not be out already; Weight: its expected length (any unit).
    void Submit(size_t Slot, uint64_t Weight = 0);
    // Blocks until the job of Slot is done; a job not yet started is started next.
    void Wait(size_t Slot);

private:
    void Run(unsigned Worker);
    void Stop() noexcept;

    TWork m_work;
    std::mutex m_mutex;
    std::condition_variable m_hasWork;
    std::condition_variable m_hasDone;
    struct TQueued {
        size_t Slot;
        uint64_t Weight;
    };
    std::deque<TQueued> m_queue;
    bool m_waitedFor = false;  // the front of m_queue is a job the caller waits for
    std::vector<uint8_t> m_done;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}  // namespace sorvel
