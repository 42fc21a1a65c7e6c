#include "platform/Interruption.h"

#include <csignal>
#include <iterator>
#include <unistd.h>

namespace sorvel {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only what a handler may touch: lock-free flags and a copy of the terminal settings.
volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_terminalSaved = 0;
termios g_terminal{};
struct sigaction g_previous[std::size(kSignals)];

void OnSignal(int signal) {
    if (g_terminalSaved) tcsetattr(STDIN_FILENO, TCSANOW, &g_terminal);
    // The second signal: the user does not want to wait for the rollback.
    if (g_signal != 0) _exit(128 + signal);
    g_signal = signal;
}

}  // namespace

TInterruption::TInterruption() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

TInterruption::~TInterruption() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
}

int TInterruption::Signal() { return g_signal; }

void RememberTerminal(const termios& Saved) {
    g_terminalSaved = 0;
    g_terminal = Saved;
    g_terminalSaved = 1;
}

void ForgetTerminal() { g_terminalSaved = 0; }

}  // namespace sorvel
