// One run of the tool: the parsed options, whether the user can be asked, the progress line, messages
// on stderr, and the engine set-up every command shares.
#pragma once
#include <memory>
#include <string>

#include "cli/CliOptions.h"
#include "cli/ExitCodes.h"
#include "cli/ProgressLine.h"

namespace sorvel::cli {

class TCliArchiver;
class TTerminalPrompt;

class TSession {
public:
    explicit TSession(const TCliOptions& Options);
    ~TSession();

    const TCliOptions& Options() const { return m_options; }
    bool Interactive() const { return m_interactive; }
    TProgressLine& Progress() { return m_progress; }

    // "sorvel-cli: " before every line of Text, on stderr (the progress line is cleared first).
    void Message(const std::string& Text);

    // The terminal prompt (only with a terminal), the progress line and the exclusion of the password
    // check entry.
    void Prepare(TCliArchiver& Engine);

    // Reports every failed and skipped item of the last operation; ecItemsFailed when there was one.
    TExitCode ReportProblems(const TCliArchiver& Engine);

private:
    const TCliOptions& m_options;
    bool m_interactive;
    TProgressLine m_progress;
    std::shared_ptr<TTerminalPrompt> m_prompt;
};

}  // namespace sorvel::cli
