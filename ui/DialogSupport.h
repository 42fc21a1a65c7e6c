// Pieces shared by the dialogs: the error box, the arrow cursor while a modal window waits for the user,
// the "..." browse button and the standard OK/Cancel/Help button row.
#pragma once
#include <QCursor>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "app/JobQuestions.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace sorvel::ui {

inline const char* kAppTitle = "SORVEL Halvana Secure Archive";

// Shows a message to the user (an error box in the program, a recorder in tests).
using TErrorSink = std::function<void(const std::string& text)>;
// Opens the help at a context number.
using THelpSink = std::function<void(int context)>;

void ShowErrorBox(QWidget* parent, const std::string& text);
// A warning with one OK.
void ShowWarningBox(QWidget* parent, const std::string& text);
// A yes/no question whose default (Enter, Esc) is No.
bool AskYesNoBox(QWidget* parent, const std::string& text);
// After an item failed: Retry, Skip (Enter) or Abort (Esc, the close button).
TFailureAnswer AskItemFailureBox(QWidget* parent, const std::string& text);

// While a modal window waits for the user, the busy cursor of a running command gives way to the arrow.
class TArrowCursorScope {
public:
    TArrowCursorScope() : m_pushed(QGuiApplication::overrideCursor() != nullptr) {
        if (m_pushed) QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~TArrowCursorScope() {
        if (m_pushed) QGuiApplication::restoreOverrideCursor();
    }
    TArrowCursorScope(const TArrowCursorScope&) = delete;
    TArrowCursorScope& operator=(const TArrowCursorScope&) = delete;

private:
    bool m_pushed;
};

// "&OK" (default), "&Cancel" (Escape) and, when help is given, "&Help".
QDialogButtonBox* MakeButtonRow(QWidget* parent, bool withHelp);
// A line edit with a "..." button beside it, as one widget.
QWidget* WithBrowseButton(QLineEdit* edit, const std::function<void()>& onBrowse);
// The folder browser "Select Directory", starting at the folder in the field; a chosen folder replaces
// the field's text.
void BrowseFolderInto(QLineEdit* edit);
// The archive file name field of the new-archive and template dialogs, with its "..." button: the ".kvx" rule
// is applied whenever the field loses focus, and the button opens a save dialog with the given caption.
QWidget* ArchiveNameField(QLineEdit* edit, const QString& caption);
// Applies the ".kvx" rule to the field now (when the dialog closes or before its data is checked).
void ApplyArchiveNameRule(QLineEdit* edit);
// A form row with a label whose access key ("&" in it) moves the focus to field; the row may hold more
// than the field (a "..." button beside it).
void AddFieldRow(QFormLayout* form, const QString& label, QWidget* row, QWidget* field);
// A drop-down list named name with value selected (matched regardless of case; no selection when absent).
QComboBox* MakeList(const char* name, const std::vector<std::string>& items, const std::string& value);
// The "Compression" and "Encryption" groups of the new-archive and template dialogs, with their fields.
struct TCodingGroups {
    QGroupBox* Compression;
    QGroupBox* Encryption;
    QComboBox* CompressionAlgorithm;
    QComboBox* CompressionLevel;
    QComboBox* EncryptionAlgorithm;
    QLineEdit* Password;
};
// The form of the encryption group, for dialogs that add rows to it.
QFormLayout* EncryptionForm(const TCodingGroups& groups);
TCodingGroups MakeCodingGroups(const std::string& compressionAlgorithm, const std::string& compressionLevel,
                               const std::string& encryptionAlgorithm, const std::string& password);
// Shows a password field's characters as "*".
void UseStarsForPassword(QLineEdit* edit);
// "&Show passwords": a lost password cannot be recovered, so one typed twice may be shown to be read back.
QCheckBox* ShowPasswordsBox(QLineEdit* password, QLineEdit* repeat);
// Called once a dialog's layout is complete: Tab follows the layout (top to bottom, left to right, the
// button row last, whatever order the widgets were made in), multi-line fields pass Tab on instead of
// taking it, and the focus starts in the first field, so that keys typed as soon as the dialog appears
// land there.
void FollowLayoutOrder(QDialog* dialog);

}  // namespace sorvel::ui
