/*
 * Reads the soft RLIMIT_NOFILE to size descriptor budgets, and grows the descriptor table early
 * through one throwaway descriptor copied to a high slot. Both give way quietly when the limit
 * cannot be read.
 */
#include "platform/OpenFileLimit.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace sorvel {

size_t OpenFileShare(size_t wanted, size_t divisor, size_t least) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
    // With a limit of 1024 and divisor 4 the share is (1024 - 128) / 4 = 224, then held within
    // [least, wanted]; a limit at or below 128 gives 0, so least.
    const size_t share = limit.rlim_cur > kDescriptorReserve ? size_t((limit.rlim_cur - kDescriptorReserve) / divisor) : 0;
    return std::min(std::max(share, least), wanted);
}

void ReserveDescriptorTable(size_t count) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        count = std::min(count, size_t(limit.rlim_cur));
    if (count < 2) return;
    const int any = ::open("/", O_PATH | O_CLOEXEC);
    if (any < 0) return;
    // A copy at the highest slot wanted makes the table that large; the table never shrinks.
    const int top = ::fcntl(any, F_DUPFD_CLOEXEC, int(count - 1));
    if (top >= 0) ::close(top);
    ::close(any);
}

}  // namespace sorvel
