// A prompt interface that answers from a script and records what it was asked.
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/Prompt.h"

namespace sorvel::test {

class TScriptedPrompt final : public IDZVPrompt {
public:
    struct TQuestion {
        std::string Text;
        std::vector<TPromptButton> Buttons;
    };

    // Answers in order; an exhausted script closes the dialog.
    std::deque<std::optional<TPromptButton>> Answers;
    std::deque<std::optional<std::string>> Inputs;  // nothing: cancel
    std::vector<TQuestion> Asked;

    std::optional<TPromptButton> Confirm(const std::string& text, const std::vector<TPromptButton>& buttons) override {
        Asked.push_back({text, buttons});
        if (Answers.empty()) return std::nullopt;
        auto answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    bool Input(const std::string& caption, const std::string& prompt, std::string& value) override {
        Asked.push_back({caption + "|" + prompt, {}});
        if (Inputs.empty() || !Inputs.front()) {
            if (!Inputs.empty()) Inputs.pop_front();
            return false;
        }
        value = *Inputs.front();
        Inputs.pop_front();
        return true;
    }
};

}  // namespace sorvel::test
