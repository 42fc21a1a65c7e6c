// TFOverwrite: the question before an extracted item replaces an existing file, with both files' size
// and date. Esc and the close button cancel the command, as Cancel does.
#pragma once
#include <QDialog>

#include "app/WindowLayer.h"

class QPushButton;

namespace sorvel::ui {

class TFOverwrite : public QDialog {
public:
    TFOverwrite(QWidget* parent, const TOverwriteQuestion& question);
    TOverwriteAnswer Answer() const { return m_answer; }

    QPushButton* btnReplace;
    QPushButton* btnSkip;
    QPushButton* btnKeepBoth;
    QPushButton* btnReplaceAll;
    QPushButton* btnSkipAll;
    QPushButton* btnCancel;

private:
    TOverwriteAnswer m_answer = TOverwriteAnswer::Cancel;
};

}  // namespace sorvel::ui
