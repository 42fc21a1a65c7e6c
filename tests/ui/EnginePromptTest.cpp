// The engine's questions in real message and input boxes, answered by a timer as a user would.
#include "ui/EnginePrompt.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "UiTestSupport.h"

namespace sorvel {
namespace {


// Assumes the modal is a QMessageBox. If the button is absent, ASSERT_NE fails and returns from
// Click without clicking anything.
void Click(QWidget* box, QMessageBox::StandardButton which) {
    QAbstractButton* button = static_cast<QMessageBox*>(box)->button(which);
    ASSERT_NE(button, nullptr);
    button->click();
}

// Four engine buttons must map to four box buttons, and the clicked one must come back as its
// engine counterpart.
TEST(EnginePromptUi, ButtonsInOrderAndTheAnswerOfEach) {
    ui::TQtEnginePrompt prompt(nullptr);
    const std::vector<TPromptButton> overwrite{TPromptButton::Yes, TPromptButton::No, TPromptButton::NoToAll,
                                               TPromptButton::YesToAll};
    std::string shown;
    test::WhenModal([&](QWidget* w) {
        shown = static_cast<QMessageBox*>(w)->text().toStdString();
        EXPECT_EQ(static_cast<QMessageBox*>(w)->buttons().size(), 4);
        Click(w, QMessageBox::NoToAll);
    });
    EXPECT_EQ(prompt.Confirm("Overwrite file \"a\" with \"b\"", overwrite), TPromptButton::NoToAll);
    EXPECT_EQ(shown, "Overwrite file \"a\" with \"b\"");

    // A second question on the same prompt object, with a different button set, answers Retry.
    test::WhenModal([](QWidget* w) { Click(w, QMessageBox::Retry); });
    EXPECT_EQ(prompt.Confirm("x", {TPromptButton::Abort, TPromptButton::Retry, TPromptButton::Ignore}),
              TPromptButton::Retry);
}

// Input pre-fills the box with the current value and writes the edited text back on accept. On
// cancel it returns false and leaves the value as it was.
TEST(EnginePromptUi, InputKeepsTheEditedValueOrCancels) {
    ui::TQtEnginePrompt prompt(nullptr);
    std::string value = "old";
    test::WhenModal([](QWidget* w) {
        auto* dialog = static_cast<QInputDialog*>(w);
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Password for \"a.txt\"");
        EXPECT_EQ(dialog->textValue().toStdString(), "old");
        dialog->setTextValue("new");
        dialog->accept();
    });
    EXPECT_TRUE(prompt.Input("Password for \"a.txt\"", "Enter password: ", value));
    EXPECT_EQ(value, "new");
    test::WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(prompt.Input("c", "p", value));
    EXPECT_EQ(value, "new");
}

}  // namespace
}  // namespace sorvel
