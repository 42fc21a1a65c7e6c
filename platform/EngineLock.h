// The engine's process-wide re-entrant lock, held around item loops and disk searches.
#pragma once
#include <mutex>

namespace sorvel {

// The one lock of the process. It is the single piece of process-wide state on purpose: two engines in
// one process must exclude each other, which needs one shared lock. Created on first use.
std::recursive_mutex& EngineLock();

}  // namespace sorvel
