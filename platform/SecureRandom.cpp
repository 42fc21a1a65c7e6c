/*
 * Fills a buffer from getrandom, calling it again after a short return or an interruption by a
 * signal.
 */
#include "platform/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace sorvel {

void FillSecureRandom(void* p, size_t n) {
    auto* out = static_cast<uint8_t*>(p);
    while (n > 0) {
        const ssize_t r = ::getrandom(out, n, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random source");
        }
        out += r;
        n -= size_t(r);
    }
}

}  // namespace sorvel
