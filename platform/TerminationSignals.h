// SIGINT and SIGTERM turned into a readable descriptor, so that an event loop can end the run in order
// (settings written, temporary files removed) instead of the process dying inside a handler.
#pragma once

namespace sorvel {

// Installs the handlers and returns the descriptor that becomes readable when either signal arrives; -1
// when it cannot be set up. Meant to be called once, by the program's main function.
int WatchTerminationSignals();

}  // namespace sorvel
