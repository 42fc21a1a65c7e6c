// The items a run (an item loop or a commit) counts for the overall progress, and those done so far.
#pragma once
#include <cstdint>

namespace sorvel {

struct TRunCounts {
    int32_t Processed = 0;
    int32_t Total = 0;
    // The overall percentage with Fraction of the current item done.
    double Overall(double Fraction) const { return Total > 0 ? (Fraction + Processed) / Total * 100 : 0; }
};

// One run's counts, fresh: the ones the engine's block progress is measured by while the run lasts (a run
// started by a handler of another run gives the outer one back when it ends), and the last run's afterwards.
class TCountedRun {
public:
    TCountedRun(TRunCounts*& Running, TRunCounts& Last) : m_running(Running), m_last(Last), m_outer(Running) {
        m_running = &m_counts;
    }
    ~TCountedRun() {
        m_last = m_counts;
        m_running = m_outer;
    }
    TCountedRun(const TCountedRun&) = delete;
    TCountedRun& operator=(const TCountedRun&) = delete;

    TRunCounts& Counts() { return m_counts; }

private:
    TRunCounts m_counts;
    TRunCounts*& m_running;
    TRunCounts& m_last;
    TRunCounts* m_outer;
};

}  // namespace sorvel
