#include "cli/Session.h"

#include <iostream>
#include <sstream>

#include "cli/CliArchiver.h"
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

void TSession::Prepare(TCliArchiver& Engine) {
    if (m_interactive) {
        m_prompt = std::make_shared<TTerminalPrompt>(&m_progress);
        Engine.SetPrompt(m_prompt);
    }
    m_progress.Attach(Engine);
    ExcludePasswordCheckEntry(Engine);
    Engine.SetThreads(m_options.Threads);
    if (m_options.NoFlush) Engine.Options().SetFlushBuffers(false);
}

TExitCode TSession::ReportProblems(const TCliArchiver& Engine) {
    for (const TItemProblem& failure : Engine.Failures()) Message(VisibleName(failure.Name) + ": " + failure.Message);
    for (const std::string& name : Engine.PasswordSkips()) Message("skipped \"" + VisibleName(name) + "\": no valid password");
    // The count at the end, so that a long list of reports does not hide that something was left out.
    const size_t problems = Engine.Failures().size() + Engine.PasswordSkips().size();
    if (problems > 0)
        Message(std::to_string(problems) + (problems == 1 ? " item was" : " items were") +
                " left out, refused or changed (see above)");
    return Engine.Failures().empty() && Engine.PasswordSkips().empty() ? ecSuccess : ecItemsFailed;
}

}  // namespace sorvel::cli
