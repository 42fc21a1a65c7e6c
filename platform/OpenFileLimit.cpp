#include "platform/OpenFileLimit.h"

#include <sys/resource.h>

#include <algorithm>

namespace sorvel {

size_t OpenFileShare(size_t wanted, size_t divisor, size_t least) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
    const size_t share = limit.rlim_cur > 128 ? size_t((limit.rlim_cur - 128) / divisor) : 0;
    return std::min(std::max(share, least), wanted);
}

}  // namespace sorvel
