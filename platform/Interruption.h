// SIGINT, SIGTERM and SIGHUP cancel the running command through the engine, as the desktop program's
// Cancel does (rollback, pending files removed); a second signal ends the process at once. A signal is
// one per process by nature, so its state lives here, in the one place that needs it.
#pragma once
#include <string>

namespace sorvel {

// Installs the handlers for its lifetime (the previous ones come back afterwards). Handlers are installed
// without SA_RESTART, so that a prompt waiting for input returns at once.
class TInterruption {
public:
    TInterruption();
    ~TInterruption();
    TInterruption(const TInterruption&) = delete;
    TInterruption& operator=(const TInterruption&) = delete;

    // The signal that asked for cancellation, 0 while none came.
    static int Signal();
};

// Waits until Fd has something to read (or its end). False when a cancelling signal came, also one that
// came before the call or was caught by another thread: the handler wakes the wait through a pipe, so a
// signal between a check and a blocking read cannot leave the prompt waiting for ever.
bool WaitForInput(int Fd);

// "Interrupt", "Terminated": the signal's name as the system words it, for messages.
std::string SignalName(int Signal);

}  // namespace sorvel
