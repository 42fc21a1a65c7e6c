// One run of the tool: the parsed options, whether the user can be asked, the progress line, messages
// on stderr, and the engine set-up every command shares.
#pragma once
#include <memory>
#include <string>

#include "cli/CliOptions.h"
#include "cli/ExitCodes.h"
#include "cli/ProgressLine.h"
#include "engine/RunRequest.h"

namespace sorvel::cli {

class TCliArchiver;
class TCliObserver;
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

    // The terminal prompt (only with a terminal), the tool's observer (the progress line, a signal's cancel,
    // the failure question), returned for the command's settings, and the exclusion of the password check
    // entry.
    TCliObserver& Prepare(TCliArchiver& Engine);

    // Reports every failed and skipped item of a run; ecItemsFailed when there was one.
    TExitCode ReportProblems(const TRunResult& Result);

private:
    const TCliOptions& m_options;
    bool m_interactive;
    TProgressLine m_progress;
    std::shared_ptr<TTerminalPrompt> m_prompt;
};

}  // namespace sorvel::cli
