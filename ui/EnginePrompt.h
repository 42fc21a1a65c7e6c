// The engine's default questions as message boxes with the engine's button sets, and its input box.
#pragma once
#include "app/ArchiveEngine.h"

class QWidget;

namespace sorvel::ui {

class TQtEnginePrompt final : public IDZVPrompt {
public:
    explicit TQtEnginePrompt(QWidget* parent) : m_parent(parent) {}
    std::optional<TPromptButton> Confirm(const std::string& text, const std::vector<TPromptButton>& buttons) override;
    bool Input(const std::string& caption, const std::string& prompt, std::string& value) override;

private:
    QWidget* m_parent;
};

}  // namespace sorvel::ui
