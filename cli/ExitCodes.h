// The exit codes of sorvel-cli and the exceptions that end a command with one of them.
#pragma once
#include <stdexcept>
#include <string>

namespace sorvel::cli {

enum TExitCode : int {
    ecSuccess = 0,       // everything done
    ecItemsFailed = 1,   // finished, but some items failed (damaged, refused, skipped), or the work was undone
    ecUsage = 2,         // the command line cannot be used
    ecCannotOpen = 3,    // the archive cannot be opened or the password is wrong
};

// Ends the command with Code after printing "sorvel-cli: " + what() (and, for usage errors, a hint).
class ECliError : public std::runtime_error {
public:
    ECliError(TExitCode Code, const std::string& Message) : std::runtime_error(Message), m_code(Code) {}
    TExitCode Code() const { return m_code; }

private:
    TExitCode m_code;
};

inline ECliError UsageError(const std::string& Message) { return ECliError(ecUsage, Message); }

}  // namespace sorvel::cli
