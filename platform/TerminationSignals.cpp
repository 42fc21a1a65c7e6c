#include "platform/TerminationSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace sorvel {

namespace {

// A signal handler can reach nothing but a process-wide descriptor; it only writes one byte to it.
int g_signalSocket[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalSocket[0], &c, 1);
}

}  // namespace

int WatchTerminationSignals() {
    if (g_signalSocket[1] >= 0) return g_signalSocket[1];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalSocket) != 0) return -1;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    return g_signalSocket[1];
}

}  // namespace sorvel
