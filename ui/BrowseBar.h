// The bar above the contents list: Up, the path of the folder shown (one button per folder, the archive's
// name first), the flat view switch and the filter field. It shows where the logic says the list is and
// hands the user's moves back; it decides nothing itself.
#pragma once
#include <QWidget>
#include <functional>
#include <string>

#include "app/WindowLayer.h"

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QToolButton;

namespace sorvel::ui {

class TBrowseBar : public QWidget {
public:
    explicit TBrowseBar(QWidget* parent);

    void ShowLocation(const TListLocation& location);
    // Ctrl+F: the filter field takes the focus with its text selected.
    void FocusFilter();

    std::function<void()> OnUp;
    std::function<void(size_t level)> OnPathLevel;  // 0: the archive's top
    std::function<void(bool flat)> OnFlatView;
    std::function<void(const std::string& text)> OnFilter;
    // Down or Enter in the filter field: the keys go on to the list.
    std::function<void()> OnLeaveFilter;

    QToolButton* UpButton() const { return m_up; }
    QCheckBox* FlatViewBox() const { return m_flat; }
    QLineEdit* FilterField() const { return m_filter; }
    // The path bar's buttons, the archive's name first.
    QList<QToolButton*> PathButtons() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* m_up = nullptr;
    QWidget* m_path = nullptr;
    QHBoxLayout* m_pathLayout = nullptr;
    QCheckBox* m_flat = nullptr;
    QLineEdit* m_filter = nullptr;
};

}  // namespace sorvel::ui
