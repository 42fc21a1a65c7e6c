// The user's terminal: whether there is one, reading an answer (with or without echo) and its width.
// Questions go to stderr and answers come from stdin, so stdout stays clean for pipes.
#pragma once
#include <optional>
#include <string>

namespace sorvel {

// stdin and stderr are both terminals: the user can be asked.
bool IsInteractive();
// stderr is a terminal: a progress line can be drawn.
bool StderrIsTerminal();

// Writes Prompt to stderr and reads one line from stdin (without its line break). Echo off hides what is
// typed (passwords); the terminal's settings are restored even when reading fails. Nothing at the end
// of input.
std::optional<std::string> ReadAnswer(const std::string& Prompt, bool Echo);

// Columns of the terminal on stderr; 80 when it cannot be told.
int TerminalColumns();

}  // namespace sorvel
