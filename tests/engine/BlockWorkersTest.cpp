// The order in which workers take queued jobs: the heaviest first, equal weights in the order of submission.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "engine/BlockWorkers.h"

using namespace sorvel;

namespace {

// One worker, held in the first job until every other job is queued; records the order of the slots.
struct THeldWorker {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Go = false;
    std::vector<size_t> Order;
    TBlockWorkers Workers;  // last: its thread stops before the rest goes

    explicit THeldWorker(size_t slots)
        : Workers(1, slots, [this](unsigned, size_t slot) {
              std::unique_lock lock(Mutex);
              Order.push_back(slot);
              Changed.notify_all();
              Changed.wait(lock, [&] { return Go; });
          }) {}
    // Blocks until the worker holds n jobs' worth of order.
    void AwaitStarted(size_t n) {
        std::unique_lock lock(Mutex);
        Changed.wait(lock, [&] { return Order.size() >= n; });
    }
    void Release() {
        {
            std::lock_guard lock(Mutex);
            Go = true;
        }
        Changed.notify_all();
    }
};

TEST(BlockWorkers, HeaviestQueuedJobGoesFirstAndEqualOnesKeepTheirOrder) {
    struct Case {
        const char* what;
        std::vector<uint64_t> weights;  // of slots 1..n; slot 0 (weight 0) holds the worker
        std::vector<size_t> order;
    };
    const Case cases[] = {
        {"no weights: order of submission", {0, 0, 0, 0}, {0, 1, 2, 3, 4}},
        {"heaviest first", {5, 50, 7, 1}, {0, 2, 3, 1, 4}},
        {"equal heaviest in order", {3, 9, 1, 9}, {0, 2, 4, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        THeldWorker held(c.weights.size() + 1);
        held.Workers.Submit(0);
        held.AwaitStarted(1);
        for (size_t i = 0; i < c.weights.size(); ++i) held.Workers.Submit(i + 1, c.weights[i]);
        held.Release();
        // Waiting for a job that is still queued would move it forward: every job is seen to start first.
        held.AwaitStarted(c.weights.size() + 1);
        for (size_t s = 0; s <= c.weights.size(); ++s) held.Workers.Wait(s);
        EXPECT_EQ(held.Order, c.order);
    }
}

}  // namespace
