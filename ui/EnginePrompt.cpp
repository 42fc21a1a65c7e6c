/*
 * Shows the engine's questions through Qt. Confirm turns the engine's button list into a message
 * box and maps the clicked button back to the engine's value. Input and AskPasswordBox show a
 * masked input dialog that is widened to fit its title. Every prompt holds the arrow cursor while
 * it is open.
 */
#include "ui/EnginePrompt.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QScreen>
#include <algorithm>
#include <QMessageBox>
#include <QPushButton>
#include <map>

#include "ui/DialogSupport.h"
#include "ui/QtText.h"

namespace sorvel::ui {
namespace {

// Maps each engine button to the matching standard button; the final return covers a value outside
// the enum.
QMessageBox::StandardButton StandardFor(TPromptButton b) {
    switch (b) {
        case TPromptButton::Yes: return QMessageBox::Yes;
        case TPromptButton::No: return QMessageBox::No;
        case TPromptButton::NoToAll: return QMessageBox::NoToAll;
        case TPromptButton::YesToAll: return QMessageBox::YesToAll;
        case TPromptButton::Abort: return QMessageBox::Abort;
        case TPromptButton::Retry: return QMessageBox::Retry;
        case TPromptButton::Ignore: return QMessageBox::Ignore;
        case TPromptButton::Ok: return QMessageBox::Ok;
        case TPromptButton::Cancel: return QMessageBox::Cancel;
    }
    return QMessageBox::NoButton;
}

}  // namespace

std::optional<TPromptButton> TQtEnginePrompt::Confirm(const std::string& text, const std::vector<TPromptButton>& buttons) {
    TArrowCursorScope arrow;
    bool failure = false;
    // Any Abort or Retry button marks the question as a failure, which selects the warning icon
    // instead of the question icon.
    for (TPromptButton b : buttons) failure = failure || b == TPromptButton::Abort || b == TPromptButton::Retry;
    QMessageBox box(failure ? QMessageBox::Warning : QMessageBox::Question, kAppTitle, Q(text), QMessageBox::NoButton,
                    m_parent);
    // Keyed by the pointer that addButton returns, so the answer is found from the clicked button
    // itself, not from its role or caption.
    std::map<QAbstractButton*, TPromptButton> answers;
    for (TPromptButton b : buttons) answers[box.addButton(StandardFor(b))] = b;
    box.exec();
    const auto it = answers.find(box.clickedButton());
    // If the box closes without one of the added buttons being clicked, the result is empty.
    if (it == answers.end()) return std::nullopt;
    return it->second;
}

bool TQtEnginePrompt::Input(const std::string& caption, const std::string& prompt, std::string& value) {
    // The engine asks only for passwords here.
    return AskPasswordBox(m_parent, caption, prompt, value);
}

bool AskPasswordBox(QWidget* parent, const std::string& caption, const std::string& prompt, std::string& value) {
    // Masked, and wide enough for the whole caption (the item's name) to be read in the title bar.
    TArrowCursorScope arrow;
    QInputDialog dialog(parent);
    dialog.setObjectName("EnginePasswordPrompt");
    dialog.setWindowTitle(Q(caption));
    dialog.setLabelText(Q(prompt));
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setTextValue(Q(value));
    dialog.setWindowModality(Qt::ApplicationModal);
    // A title 300 px wide asks for 460 px, while a short title still gets 360. On a screen whose
    // available width is 1000 px, the width stops at 900.
    const int captionWidth = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 160;
    int width = std::max(360, captionWidth);
    if (const QScreen* screen = dialog.screen()) width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    dialog.setMinimumWidth(width);
    // The dialog sizes itself to its field: the field carries the width.
    if (auto* field = dialog.findChild<QLineEdit*>()) {
        // With a width of 460 the field gets 420, which makes the dialog that wide.
        field->setMinimumWidth(width - 40);
        field->setAccessibleName("Password");
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    // The text is written back only on acceptance; on cancel, value keeps what the caller passed.
    value = S(dialog.textValue());
    return true;
}

}  // namespace sorvel::ui
