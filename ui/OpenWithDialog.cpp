/*
 * Holds two dialogs. TFOpenWith lists the programs in data.Applications, with the icon at the same
 * index in data.Icons, and adds an edit box for another command. Its Data() returns the incoming
 * TOpenWithData with only the chosen row and the command replaced. Both the OK button and
 * activating a list item go through OkPressed, which accepts only when CheckOpenWith finds no
 * error. TFProperties turns a list of fact lines into a read-only form of selectable labels.
 */
#include "ui/OpenWithDialog.h"

#include <QFormLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/QtText.h"

namespace sorvel::ui {

TFOpenWith::TFOpenWith(QWidget* parent, const TOpenWithData& data, TErrorSink showError, THelpSink)
    : QDialog(parent), m_data(data), m_showError(std::move(showError)) {
    setObjectName("TFOpenWith");
    setWindowTitle("Open " + QPath(data.ItemName) + " With");

    // The caption changes when the list is empty, so it never points the user at a list with
    // nothing in it.
    auto* label = new QLabel(data.Applications.empty() ? "No program is registered for this type of file."
                                                        : "&Programs for this type of file:");
    lstApplications = new QListWidget;
    lstApplications->setObjectName("lstApplications");
    lstApplications->setAccessibleName("Programs for this type of file");
    for (size_t i = 0; i < data.Applications.size(); ++i) {
        auto* item = new QListWidgetItem(QIcon::fromTheme(QPath(data.Icons[i])), QPath(data.Applications[i]));
        lstApplications->addItem(item);
    }
    // A Chosen of -1 or past the last row selects nothing, so currentRow() and Data().Chosen stay
    // -1 until the user picks one.
    if (data.Chosen >= 0 && data.Chosen < lstApplications->count()) lstApplications->setCurrentRow(data.Chosen);
    label->setBuddy(lstApplications);
    // A double-click on a program opens the file with it.
    connect(lstApplications, &QListWidget::itemActivated, this, [this] { OkPressed(); });

    edtCommand = new QLineEdit(QPath(data.Command));
    edtCommand->setObjectName("edtCommand");
    edtCommand->setPlaceholderText("program --option %f");
    edtCommand->setAccessibleName("Other command");
    auto* commandLabel = new QLabel("Other &command (%f is the file):");
    commandLabel->setBuddy(edtCommand);

    QDialogButtonBox* buttons = MakeButtonRow(this, false);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OkPressed(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lstApplications, 1);
    layout->addWidget(commandLabel);
    layout->addWidget(edtCommand);
    layout->addWidget(buttons);
    setMinimumSize(380, 320);
    FollowLayoutOrder(this);
    (data.Applications.empty() ? static_cast<QWidget*>(edtCommand) : lstApplications)->setFocus();
}

// Copying m_data keeps the fields this dialog never edits, such as the item name and the program
// list, as they came in.
TOpenWithData TFOpenWith::Data() const {
    TOpenWithData d = m_data;
    d.Chosen = lstApplications->currentRow();
    d.Command = S(edtCommand->text());
    return d;
}

void TFOpenWith::OkPressed() {
    // An error aimed at Applications puts the cursor in the list and any other error in the
    // command box; the dialog then stays open.
    if (const auto error = CheckOpenWith(Data())) {
        if (m_showError) m_showError(error->Message);
        (error->Focus == TOpenWithField::Applications ? static_cast<QWidget*>(lstApplications) : edtCommand)->setFocus();
        return;
    }
    accept();
}

// The lines are laid out in order; previous is the value label of the last row that had a label.
TFProperties::TFProperties(QWidget* parent, const std::vector<TFactLine>& lines) : QDialog(parent) {
    setObjectName("TFProperties");
    setWindowTitle("Archive Properties");
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    QLabel* previous = nullptr;
    for (const TFactLine& line : lines) {
        // A line without a label goes on the one above (the further volume files).
        if (line.Label.empty() && previous) {
            // A line with an empty label and a row above it joins that row on a new line. A
            // labelless first line has no row above, so it becomes its own row captioned ":".
            previous->setText(previous->text() + "\n" + QPath(line.Value));
            // The accessible name grows with a comma, not a line break, so the joined values are
            // read as one list.
            previous->setAccessibleName(previous->accessibleName() + ", " + QPath(line.Value));
            continue;
        }
        auto* value = new QLabel(QPath(line.Value));
        // Spaces and hyphens are dropped from the label, so "Packed size" gives the object name
        // "labPackedsize".
        value->setObjectName("lab" + QString::fromStdString(line.Label).remove(' ').remove('-'));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        value->setWordWrap(true);
        // A screen reader reads the fact with its label.
        value->setAccessibleName(QString::fromStdString(line.Label) + ": " + QPath(line.Value));
        form->addRow(QString::fromStdString(line.Label) + ":", value);
        previous = value;
    }
    // The Close button has the reject role, so it emits rejected and closes through reject().
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText("&Close");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

}  // namespace sorvel::ui
