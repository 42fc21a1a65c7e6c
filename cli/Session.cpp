#include "cli/Session.h"

#include <iostream>
#include <sstream>

#include "cli/CliArchiver.h"
#include "cli/CliObserver.h"
#include "platform/Terminal.h"
#include "cli/TerminalPrompt.h"
#include "engine/PasswordCheck.h"
#include "engine/VisibleName.h"
#include "cli/ItemText.h"

namespace sorvel::cli {

TSession::TSession(const TCliOptions& Options)
    : m_options(Options), m_interactive(IsInteractive()), m_progress(StderrIsTerminal() && !Options.Quiet) {}

TSession::~TSession() = default;

void TSession::Message(const std::string& Text) {
    m_progress.Clear();
    std::istringstream lines(Text);
    std::string line;
    // Messages name items and paths, whose bytes come from archives and disks: no control character
    // reaches the terminal.
    while (std::getline(lines, line)) std::cerr << "sorvel-cli: " << TerminalText(line) << "\n";
    std::cerr << std::flush;
}

TCliObserver& TSession::Prepare(TCliArchiver& Engine) {
    if (m_interactive) {
        m_prompt = std::make_shared<TTerminalPrompt>(&m_progress);
        Engine.SetPrompt(m_prompt);
    }
    auto observer = std::make_shared<TCliObserver>(m_progress);
    Engine.SetObserver(observer);
    ExcludePasswordCheckEntry(Engine);
    Engine.SetThreads(m_options.Threads);
    if (m_options.NoFlush) Engine.Options().SetFlushBuffers(false);
    return *observer;
}

TExitCode TSession::ReportProblems(const TRunResult& Result) {
    for (const TRunProblem& failure : Result.Failures) Message(VisibleName(failure.Name) + ": " + failure.Message);
    for (const std::string& name : Result.Skipped) Message("skipped \"" + VisibleName(name) + "\": no valid password");
    // The count at the end, so that a long list of reports does not hide that something was left out.
    const size_t problems = Result.Failures.size() + Result.Skipped.size();
    if (problems > 0)
        Message(std::to_string(problems) + (problems == 1 ? " item was" : " items were") +
                " left out, refused or changed (see above)");
    return Result.Failures.empty() && Result.Skipped.empty() ? ecSuccess : ecItemsFailed;
}

}  // namespace sorvel::cli
