// Inside platform/ only: while a prompt has the terminal's echo off, the settings to put back. The signal
// handler of Interruption.cpp restores them before anything else, so that no signal leaves the terminal
// silent.
#pragma once
#include <termios.h>

namespace sorvel {

void RememberTerminal(const termios& Saved);
void ForgetTerminal();

}  // namespace sorvel
