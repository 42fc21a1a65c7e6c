// Keeping secrets out of core dumps and out of other processes' reach while a password is held.
#pragma once
#include <sys/resource.h>

namespace sorvel {

// While it lives the process is not dumpable (no core file; other processes of the same user cannot attach
// to it or read its memory) and its core size limit is 0; both are set back when it ends.
class TNoCoreDumps {
public:
    TNoCoreDumps();
    ~TNoCoreDumps();
    TNoCoreDumps(const TNoCoreDumps&) = delete;
    TNoCoreDumps& operator=(const TNoCoreDumps&) = delete;

private:
    int m_dumpable = -1;
    struct rlimit m_core {};
    bool m_haveCore = false;
};

}  // namespace sorvel
