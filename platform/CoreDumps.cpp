/*
 * The constructor saves the dumpable flag and core limit, then clears both; the destructor
 * restores only what it managed to save.
 */
#include "platform/CoreDumps.h"

#include <sys/prctl.h>

namespace sorvel {

TNoCoreDumps::TNoCoreDumps() {
    m_dumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    m_haveCore = ::getrlimit(RLIMIT_CORE, &m_core) == 0;
    // The soft limit drops to 0 while the hard limit is kept, so the saved soft limit can be set
    // again later.
    const struct rlimit none = {0, m_haveCore ? m_core.rlim_max : 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

TNoCoreDumps::~TNoCoreDumps() {
    if (m_haveCore) ::setrlimit(RLIMIT_CORE, &m_core);
    if (m_dumpable > 0) ::prctl(PR_SET_DUMPABLE, m_dumpable, 0, 0, 0);
}

}  // namespace sorvel
