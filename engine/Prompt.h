// The questions the engine asks its user when no event handler answers them. The desktop program, the
// command-line tool and tests each install their own implementation.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace sorvel {

enum class TPromptButton { Yes, No, NoToAll, YesToAll, Abort, Retry, Ignore, Ok, Cancel };

class IDZVPrompt {
public:
    virtual ~IDZVPrompt() = default;
    // A modal message with the given buttons, in the order given. std::nullopt: the dialog was closed.
    virtual std::optional<TPromptButton> Confirm(const std::string& text, const std::vector<TPromptButton>& buttons) = 0;
    // A one-line input box; value is the editable text. False: cancelled.
    virtual bool Input(const std::string& caption, const std::string& prompt, std::string& value) = 0;
};

}  // namespace sorvel
