/*
 * Asks for an archive's password in a single masked field under the caller's window title; after
 * the dialog is accepted, the caller reads the typing back with Password().
 */
#include "ui/PasswordDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/DialogSupport.h"

namespace sorvel::ui {

TFPassword::TFPassword(QWidget* parent, const QString& caption) : QDialog(parent) {
    setObjectName("TFPassword");
    setWindowTitle(caption);
    auto* group = new QGroupBox("Password");
    auto* groupLayout = new QVBoxLayout(group);
    auto* label = new QLabel("&Enter the password for the archive:");
    groupLayout->addWidget(label);
    edtPassword = new QLineEdit;
    edtPassword->setObjectName("edtPassword");
    edtPassword->setAccessibleName("Password");
    label->setBuddy(edtPassword);
    UseStarsForPassword(edtPassword);
    groupLayout->addWidget(edtPassword);

    QDialogButtonBox* buttons = MakeButtonRow(this, false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // The dialog is wide enough for its title: a caption 250 pixels wide gives 410, and any
    // caption under 160 pixels keeps the 320 floor.
    setMinimumWidth(std::max(320, fontMetrics().horizontalAdvance(caption) + 160));
    FollowLayoutOrder(this);
}

// Returns the text exactly as typed, with no conversion or trimming.
QString TFPassword::Password() const { return edtPassword->text(); }

}  // namespace sorvel::ui
