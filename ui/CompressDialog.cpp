/*
 * Shows a TCompressData for editing and gives it back through Data(). Data() starts from the copy
 * taken at construction, so fields with no widget, such as Folder, come back unchanged. OK runs
 * CheckCompress on that data: an error is shown through the sink, the focus moves to the named
 * field and the dialog stays open; only valid data accepts.
 */
#include "ui/CompressDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/QtText.h"

namespace sorvel::ui {

TFCompress::TFCompress(QWidget* parent, const TCompressData& data, TErrorSink showError)
    : QDialog(parent), m_data(data), m_showError(std::move(showError)) {
    setObjectName("TFCompress");
    setWindowTitle("Compress");

    labFolder = new QLabel(QPath(data.Folder));
    labFolder->setObjectName("labFolder");
    edtName = new QLineEdit(QPath(data.Name));
    edtName->setObjectName("edtName");
    cbxFormat = new QComboBox;
    cbxFormat->setObjectName("cbxFormat");
    // The item order is the format's meaning: index 0 is .kvx and index 1 is .zip, which both the
    // line below and Data() rely on.
    cbxFormat->addItems({".kvx (SORVEL, encrypted)", ".zip (standard ZIP, AES-256 with a password)"});
    cbxFormat->setCurrentIndex(data.Zip ? 1 : 0);
    edtPassword = new QLineEdit(Q(data.Password));
    edtPassword->setObjectName("edtPassword");
    UseStarsForPassword(edtPassword);
    edtPasswordRepeat = new QLineEdit(Q(data.PasswordRepeat));
    edtPasswordRepeat->setObjectName("edtPasswordRepeat");
    UseStarsForPassword(edtPasswordRepeat);
    chbShowPassword = ShowPasswordsBox(edtPassword, edtPasswordRepeat);

    auto* form = new QFormLayout;
    AddFieldRow(form, "Archive &name", edtName, edtName);
    AddFieldRow(form, "&Format", cbxFormat, cbxFormat);
    form->addRow("Folder", labFolder);
    AddFieldRow(form, "&Password", edtPassword, edtPassword);
    AddFieldRow(form, "&Repeat password", edtPasswordRepeat, edtPasswordRepeat);
    form->addRow(chbShowPassword);

    QDialogButtonBox* buttons = MakeButtonRow(this, false);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OkPressed(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(440);
    FollowLayoutOrder(this);
}

TCompressData TFCompress::Data() const {
    // Starting from m_data keeps the folder and any other field this dialog does not edit.
    TCompressData d = m_data;
    d.Name = SPath(edtName->text());
    d.Zip = cbxFormat->currentIndex() == 1;
    // Passwords are converted with S, not SPath like the name, and both fields go to CheckCompress
    // so it can compare them.
    d.Password = S(edtPassword->text());
    d.PasswordRepeat = S(edtPasswordRepeat->text());
    return d;
}

void TFCompress::OkPressed() {
    if (const auto error = CheckCompress(Data())) {
        if (m_showError) m_showError(error->Message);
        // Any field other than the two passwords, the format included, puts the focus on the name.
        QLineEdit* field = error->Focus == TCompressField::Password         ? edtPassword
                           : error->Focus == TCompressField::PasswordRepeat ? edtPasswordRepeat
                                                                            : edtName;
        field->setFocus();
        return;
    }
    accept();
}

}  // namespace sorvel::ui
