/*
 * Asks the engine's questions on the terminal. Key and Caption give each button a letter and a
 * label. Confirm shows the buttons as "[key] Caption" choices and asks until Choose accepts an
 * answer. Input reads a password without echo. Both methods clear the progress line first, so a
 * question never shares a row with it, and both print the engine's text through TerminalText.
 */
#include "cli/TerminalPrompt.h"

#include <iostream>

#include "cli/ItemText.h"
#include "cli/ProgressLine.h"
#include "platform/Terminal.h"
#include "platform/TextCase.h"

namespace sorvel::cli {

namespace {

// Strips spaces and tabs at both ends; a blank answer becomes "". For example, "  y \t" becomes
// "y".
std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

const char* TTerminalPrompt::Key(TPromptButton Button) {
    switch (Button) {
        case TPromptButton::Yes: return "y";
        case TPromptButton::No: return "n";
        // No to All and Yes to All use capitals that differ from No's "n" and Abort's "a" only by
        // case. This is why Choose tries an exact key before any case-insensitive match.
        case TPromptButton::NoToAll: return "N";
        case TPromptButton::YesToAll: return "A";
        case TPromptButton::Abort: return "a";
        case TPromptButton::Retry: return "r";
        case TPromptButton::Ignore: return "i";
        case TPromptButton::Ok: return "o";
        case TPromptButton::Cancel: return "c";
    }
    return "?";
}

const char* TTerminalPrompt::Caption(TPromptButton Button) {
    switch (Button) {
        case TPromptButton::Yes: return "Yes";
        case TPromptButton::No: return "No";
        case TPromptButton::NoToAll: return "No to All";
        case TPromptButton::YesToAll: return "Yes to All";
        case TPromptButton::Abort: return "Abort";
        case TPromptButton::Retry: return "Retry";
        case TPromptButton::Ignore: return "Ignore";
        case TPromptButton::Ok: return "OK";
        case TPromptButton::Cancel: return "Cancel";
    }
    return "";
}

std::optional<TPromptButton> TTerminalPrompt::Choose(const std::string& Answer,
                                                     const std::vector<TPromptButton>& Buttons) {
    const std::string answer = Trim(Answer);
    // An exact key match wins, so "N" means No to All even though "n" in lowercase is No's key.
    for (TPromptButton b : Buttons)
        if (answer == Key(b)) return b;
    std::optional<TPromptButton> found;
    for (TPromptButton b : Buttons) {
        // The case-insensitive pass accepts a key or a full caption, such as "YES" for Yes or "no
        // to all". An answer that matches no button returns nothing.
        if (AsciiLowerCase(answer) == AsciiLowerCase(Key(b)) || AsciiLowerCase(answer) == AsciiLowerCase(Caption(b))) {
            if (found) return std::nullopt;  // ambiguous without the exact key
            found = b;
        }
    }
    return found;
}

std::optional<TPromptButton> TTerminalPrompt::Confirm(const std::string& text,
                                                      const std::vector<TPromptButton>& buttons) {
    if (m_progress) m_progress->Clear();
    std::string choices;
    for (TPromptButton b : buttons) {
        if (!choices.empty()) choices += "  ";
        choices += std::string("[") + Key(b) + "] " + Caption(b);
    }
    std::cerr << TerminalText(text) << "\n";
    for (;;) {
        auto answer = ReadAnswer(choices + ": ", true);
        // At end of input, a newline ends the unanswered prompt's line, and returning nothing
        // tells the engine the dialog was closed.
        if (!answer) {
            std::cerr << "\n";
            return std::nullopt;
        }
        // An unrecognised or ambiguous answer repeats the choices, with no limit on attempts.
        if (auto chosen = Choose(*answer, buttons)) return chosen;
    }
}

bool TTerminalPrompt::Input(const std::string& caption, const std::string& prompt, std::string& value) {
    if (m_progress) m_progress->Clear();
    std::cerr << TerminalText(caption) << "\n";
    auto answer = ReadAnswer(prompt, false);
    if (!answer) {
        std::cerr << "\n";
        return false;
    }
    // value is set only when an answer was read, so at end of input the caller's value stays as it
    // was.
    value = *answer;
    return true;
}

}  // namespace sorvel::cli
