#include "ui/EnginePrompt.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <map>

#include "ui/DialogSupport.h"
#include "ui/QtText.h"

namespace sorvel::ui {
namespace {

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
    for (TPromptButton b : buttons) failure = failure || b == TPromptButton::Abort || b == TPromptButton::Retry;
    QMessageBox box(failure ? QMessageBox::Warning : QMessageBox::Question, kAppTitle, Q(text), QMessageBox::NoButton,
                    m_parent);
    std::map<QAbstractButton*, TPromptButton> answers;
    for (TPromptButton b : buttons) answers[box.addButton(StandardFor(b))] = b;
    box.exec();
    const auto it = answers.find(box.clickedButton());
    if (it == answers.end()) return std::nullopt;
    return it->second;
}

bool TQtEnginePrompt::Input(const std::string& caption, const std::string& prompt, std::string& value) {
    TArrowCursorScope arrow;
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, Q(caption), Q(prompt), QLineEdit::Normal, Q(value), &ok);
    if (ok) value = S(text);
    return ok;
}

}  // namespace sorvel::ui
