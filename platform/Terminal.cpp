#include "platform/Terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "platform/Interruption.h"
#include "platform/TerminalRestore.h"

namespace sorvel {

namespace {

// Turns echo off on stdin for its lifetime.
class TEchoOff {
public:
    TEchoOff() {
        if (tcgetattr(STDIN_FILENO, &m_saved) != 0) return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        RememberTerminal(m_saved);
        m_active = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
        if (!m_active) ForgetTerminal();
    }
    ~TEchoOff() {
        if (!m_active) return;
        tcsetattr(STDIN_FILENO, TCSANOW, &m_saved);
        ForgetTerminal();
    }
    TEchoOff(const TEchoOff&) = delete;
    TEchoOff& operator=(const TEchoOff&) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

// Reads stdin a byte at a time, so that nothing after the line is taken from a pipe, and waits through
// WaitForInput, so that a cancelling signal ends the wait even when it came just before the read.
std::optional<std::string> ReadLine() {
    std::string line;
    for (;;) {
        if (!WaitForInput(STDIN_FILENO)) return std::nullopt;
        char c = 0;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return std::nullopt;
        }
        if (n == 0) {
            if (line.empty()) return std::nullopt;  // the end of input without an answer
            break;
        }
        if (c == '\n') break;
        line += c;
    }
    // A cancelling signal means no answer, whatever was typed.
    if (TInterruption::Signal() != 0) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

bool IsInteractive() { return isatty(STDIN_FILENO) && isatty(STDERR_FILENO); }

bool StderrIsTerminal() { return isatty(STDERR_FILENO); }

std::optional<std::string> ReadAnswer(const std::string& Prompt, bool Echo) {
    // Echo goes off before the prompt shows, so that nothing typed after it is ever echoed.
    std::optional<TEchoOff> echoOff;
    if (!Echo) echoOff.emplace();
    std::cerr << Prompt << std::flush;
    return ReadLine();
}

int TerminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

}  // namespace sorvel
