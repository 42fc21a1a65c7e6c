#include "platform/Interruption.h"
#include "platform/TerminalRestore.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace sorvel {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only what a handler may touch: lock-free flags, a copy of the terminal settings and the pipe that
// wakes a waiting prompt.
volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_terminalSaved = 0;
termios g_terminal{};
int g_wake[2] = {-1, -1};
struct sigaction g_previous[std::size(kSignals)];

void OnSignal(int signal) {
    const int savedErrno = errno;
    if (g_terminalSaved) tcsetattr(STDIN_FILENO, TCSANOW, &g_terminal);
    // The second signal: the user does not want to wait for the rollback.
    if (g_signal != 0) _exit(128 + signal);
    g_signal = signal;
    if (g_wake[1] >= 0) {
        const char byte = 1;
        (void)!write(g_wake[1], &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

TInterruption::TInterruption() {
    // Without the pipe a wait still ends on the signal's EINTR in the thread that caught it.
    if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

TInterruption::~TInterruption() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    for (int& fd : g_wake) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

int TInterruption::Signal() { return g_signal; }

bool WaitForInput(int Fd) {
    for (;;) {
        if (g_signal != 0) return false;
        pollfd fds[2] = {{Fd, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
        const int ready = poll(fds, g_wake[0] >= 0 ? 2 : 1, -1);
        if (g_signal != 0) return false;
        if (ready < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return true;  // the read that follows reports the failure
        }
        if (fds[0].revents != 0) return true;
    }
}

void RememberTerminal(const termios& Saved) {
    g_terminalSaved = 0;
    g_terminal = Saved;
    g_terminalSaved = 1;
}

void ForgetTerminal() { g_terminalSaved = 0; }

std::string SignalName(int Signal) {
    const char* name = strsignal(Signal);
    return name ? std::string(name) : "signal " + std::to_string(Signal);
}

}  // namespace sorvel
