/*
 * Builds the bar and forwards each user action to one of its callbacks. Each callback is checked
 * first, so an unset one makes its action do nothing. ShowLocation is how the logic pushes its
 * state in. It rebuilds the path buttons from scratch and sets the flat view box and the filter
 * text with their signals blocked, so showing a location is never echoed back as a user move. An
 * event filter on the filter field turns Down and Enter into OnLeaveFilter and turns Esc into
 * clearing a non-empty text.
 */
#include "ui/BrowseBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include "ui/QtText.h"

namespace sorvel::ui {

TBrowseBar::TBrowseBar(QWidget* parent) : QWidget(parent) {
    setObjectName("BrowseBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);

    m_up = new QToolButton(this);
    m_up->setObjectName("btnFolderUp");
    m_up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    m_up->setToolTip("Up one folder (Backspace, Alt+Up)");
    m_up->setAccessibleName("Up one folder");
    m_up->setAutoRaise(true);
    connect(m_up, &QToolButton::clicked, this, [this] {
        if (OnUp) OnUp();
    });
    layout->addWidget(m_up);

    m_path = new QWidget(this);
    m_path->setObjectName("PathBar");
    m_path->setAccessibleName("Folder path");
    m_pathLayout = new QHBoxLayout(m_path);
    m_pathLayout->setContentsMargins(0, 0, 0, 0);
    m_pathLayout->setSpacing(0);
    layout->addWidget(m_path, 1);

    m_flat = new QCheckBox("F&lat view", this);
    m_flat->setObjectName("chbFlatView");
    m_flat->setToolTip("Show every item of the archive at once");
    m_flat->setAccessibleName("Flat view");
    connect(m_flat, &QCheckBox::toggled, this, [this](bool on) {
        if (OnFlatView) OnFlatView(on);
    });
    layout->addWidget(m_flat);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName("edtFilter");
    m_filter->setPlaceholderText("Filter (Ctrl+F)");
    m_filter->setAccessibleName("Filter rows by name");
    m_filter->setClearButtonEnabled(true);
    // The clear button the field draws is a button of its own to a screen reader: it needs a name.
    for (QToolButton* button : m_filter->findChildren<QToolButton*>()) {
        button->setAccessibleName("Clear filter");
        button->setToolTip("Clear filter");
    }
    m_filter->setMaximumWidth(220);
    // The bar watches the field's events, so eventFilter sees its keys before the field does.
    m_filter->installEventFilter(this);
    // Every edit, clearing included, reaches OnFilter at once; only the setText in ShowLocation is
    // kept silent.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (OnFilter) OnFilter(S(text));
    });
    layout->addWidget(m_filter);
}

QList<QToolButton*> TBrowseBar::PathButtons() const {
    return m_path->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
}

void TBrowseBar::ShowLocation(const TListLocation& location) {
    // Every old item goes: buttons, separators and the stretch; a stretch has no widget, and
    // deleting the null pointer does nothing.
    while (QLayoutItem* item = m_pathLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const size_t count = location.Folders.size();
    // For Folders {"a.kvx", "docs", "img"} this makes buttons 0 to 2 with two separators, checks
    // only button 2 and enables Up, since the count 3 is above 1.
    for (size_t level = 0; level < count; ++level) {
        if (level > 0) {
            auto* separator = new QLabel(QString::fromUtf8("\u203A"), m_path);
            separator->setAccessibleName("in");
            m_pathLayout->addWidget(separator);
        }
        auto* button = new QToolButton(m_path);
        button->setObjectName(QString("btnPath%1").arg(level));
        // The name as stored: an "&" is a letter, not an access key.
        button->setText(QPath(location.Folders[level]).replace("&", "&&"));
        button->setAccessibleName(level == 0 ? "Archive top: " + QPath(location.Folders[level])
                                             : "Folder " + QPath(location.Folders[level]));
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setChecked(level + 1 == count);
        button->setEnabled(!location.FlatView);
        // Clicking a checked checkable button would uncheck it, hence the call below. The
        // connection goes with the button at the next ShowLocation.
        connect(button, &QToolButton::clicked, this, [this, level, button] {
            button->setChecked(true);  // the folder shown stays marked until the logic shows another
            if (OnPathLevel) OnPathLevel(level);
        });
        m_pathLayout->addWidget(button);
    }
    m_pathLayout->addStretch(1);
    // In flat view there is no folder to go up from or jump to, so Up and the path buttons are
    // disabled.
    m_up->setEnabled(!location.FlatView && count > 1);
    {
        // The blocker is scoped so only this one change is silent.
        const QSignalBlocker quiet(m_flat);
        m_flat->setChecked(location.FlatView);
    }
    // The text is replaced only when it differs, so a field that already matches keeps the cursor
    // and selection of the user typing in it.
    if (S(m_filter->text()) != location.Filter) {
        const QSignalBlocker quiet(m_filter);
        m_filter->setText(QPath(location.Filter));
    }
}

void TBrowseBar::FocusFilter() {
    m_filter->setFocus(Qt::ShortcutFocusReason);
    m_filter->selectAll();
}

bool TBrowseBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // These keys are taken only when OnLeaveFilter is set; otherwise the field handles them.
        if ((key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) && OnLeaveFilter) {
            OnLeaveFilter();
            return true;
        }
        // On an empty field Esc is not taken and goes on as usual.
        if (key == Qt::Key_Escape && !m_filter->text().isEmpty()) {
            m_filter->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace sorvel::ui
