// The engine's questions (overwrite, failure, password, volumes) asked on the terminal with the engine's
// own texts and buttons. Installed only when there is a terminal; without one the engine takes the
// answer that loses nothing.
#pragma once
#include "engine/Prompt.h"

namespace sorvel::cli {

class TProgressLine;

class TTerminalPrompt final : public IDZVPrompt {
public:
    // Progress, when given, is cleared before each question.
    explicit TTerminalPrompt(TProgressLine* Progress = nullptr) : m_progress(Progress) {}

    // Lists the buttons with their keys ("[y] Yes  [n] No  [N] No to All  [A] Yes to All") and reads
    // until one is chosen; the end of input is a closed dialog.
    std::optional<TPromptButton> Confirm(const std::string& text, const std::vector<TPromptButton>& buttons) override;
    // The engine's only input box asks for a password: read without echo. The end of input cancels.
    bool Input(const std::string& caption, const std::string& prompt, std::string& value) override;

    // The key and the caption of a button; exposed for tests.
    static const char* Key(TPromptButton Button);
    static const char* Caption(TPromptButton Button);
    // The button Answer chooses among Buttons: its key exactly, else its key or caption in any letter
    // case when that names one button only.
    static std::optional<TPromptButton> Choose(const std::string& Answer, const std::vector<TPromptButton>& Buttons);

private:
    TProgressLine* m_progress;
};

}  // namespace sorvel::cli
