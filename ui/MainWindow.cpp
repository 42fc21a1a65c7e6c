/*
 * Implements the Qt main window that a TFMain logic object drives. The window builds one QAction
 * per command (shared by menus, toolbar and shortcuts), the browse bar, the contents list and the
 * status bar, and then creates TFMain with an engine and calls StartUp. User actions are forwarded
 * to TFMain, which calls back through the methods here to show dialogs and update commands, panels
 * and the list model. While a command runs, SetBusyCursor disables the commands, m_enabled records
 * their wanted states, and Cancel, Esc or closing the window set m_cancelRequested.
 */
#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QShortcut>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <QToolBar>

#include "app/EngineArchive.h"
#include "ui/AboutDialog.h"
#include "ui/AddFilesDialog.h"
#include "ui/BrowseBar.h"
#include "ui/ContentsList.h"
#include "ui/DialogSupport.h"
#include "ui/EnginePrompt.h"
#include "ui/FilesDialogs.h"
#include "ui/HelpViewer.h"
#include "ui/NewArchiveDialog.h"
#include "ui/OpenWithDialog.h"
#include "ui/OverwriteDialog.h"
#include "ui/PasswordDialog.h"
#include "ui/QtPlatform.h"
#include "ui/QtText.h"
#include "ui/SettingsDialog.h"
#include "ui/TemplateDialog.h"
#include "ui/TestResultDialog.h"

namespace sorvel::ui {
namespace {

// The program's own scalable icons: sharp at any scale, the same with or without an icon theme, one
// for each command (Add File(s) and New Template, Delete File(s) and Delete Template differ).
const char* IconFor(TAppCommand c) {
    switch (c) {
        case actNewArchive: return "archive-new";
        case actOpenArchive: return "archive-open";
        case actCloseArchive: return "archive-close";
        case actAddSingleFile: return "files-add";
        case actAddMultipleFiles: return "files-wildcards";
        case actDeleteFiles: return "files-delete";
        case actExtractFiles: return "files-extract";
        case actTestArchive: return "archive-test";
        case actExit: return "exit";
        case actNewTemplate: return "template-new";
        case actEditTemplate: return "template-edit";
        case actDeleteTemplate: return "template-delete";
        case actExecuteTemplate: return "template-run";
        case actHelp: return "help";
        // A command without an icon of its own gets an empty name, and CreateActions then sets no
        // icon.
        default: return "";
    }
}

// "archive-new" becomes ":/sorvel/icons/archive-new.svg" in the Qt resources.
QIcon OwnIcon(const char* name) { return QIcon(QString(":/sorvel/icons/%1.svg").arg(name)); }

}  // namespace

TQtMainWindow::TQtMainWindow(TAppEnvironment environment, TMainWindowOptions options)
    : m_refreshDesktopCaches(options.RefreshDesktopCaches) {
    setObjectName("TFMain");
    setWindowTitle("SORVEL Halvana Secure Archive 1.1");
    setWindowIcon(ProgramIcon());  // also makes the resources available
    resize(780, 469);
    // Centres the window on the primary screen's available area using the size just set;
    // RestoreWindowState may move it later.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // m_enabled holds each command's wanted state while the busy state keeps the actions disabled;
    // every command starts out enabled.
    m_enabled.fill(true);

    // Actions come first because the menus and the toolbar take them from m_actions.
    CreateActions();
    CreateMenus();
    CreateToolBar();
    auto* centre = new QWidget(this);
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(0);
    m_browse = new TBrowseBar(centre);
    m_list = new TContentsList(centre);
    m_list->setAccessibleName("Archive contents");
    // The model keeps only an icon index per row and asks RowIcon for the icon.
    m_list->Model()->IconOf = [this](const TListRow& row) { return RowIcon(row); };
    // Drag and drop events arrive at the viewport, so the filter is installed there.
    m_list->viewport()->installEventFilter(this);
    centreLayout->addWidget(m_browse);
    centreLayout->addWidget(m_list, 1);
    setCentralWidget(centre);
    CreateStatusArea();

    // Header clicks go to the logic, which chooses the sort and reports back through
    // ListEndReorder.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) { m_main->HeaderClicked(column); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The folder under the pointer opens, whatever was selected before.
        if (index.isValid() && m_main->Rows().FolderOfRow(index.row()) >= 0) m_main->OpenFolderOfRow(index.row());
        else m_main->DoubleClicked();
    });
    // Enter works on the selection, unlike a double click, which goes by the row under the
    // pointer.
    m_list->OnEnter = [this] { m_main->DoubleClicked(); };
    m_list->OnBack = [this] { m_main->GoUp(); };
    m_browse->OnUp = [this] { m_main->GoUp(); };
    m_browse->OnPathLevel = [this](size_t level) { m_main->GoToPathLevel(level); };
    m_browse->OnFlatView = [this](bool flat) { m_main->SetFlatView(flat); };
    m_browse->OnFilter = [this](const std::string& text) { m_main->SetFilter(text); };
    m_browse->OnLeaveFilter = [this] {
        m_list->setFocus(Qt::OtherFocusReason);
        // Leaving the filter puts the keys on the list and gives it a current row if it had none,
        // so the arrow keys work at once.
        if (!m_list->currentIndex().isValid() && m_list->RowCount() > 0)
            m_list->setCurrentIndex(m_list->Model()->index(0, 0));
    };
    auto* filterKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(filterKey, &QShortcut::activated, this, [this] {
        // The filter field cannot take the focus while a command runs.
        if (!m_busy) m_browse->FocusFilter();
    });
    auto* upKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this);
    connect(upKey, &QShortcut::activated, this, [this] { m_main->GoUp(); });
    // Rows dragged out of the list are turned into files by the logic for the drop target.
    m_list->FilesForDrag = [this](const std::vector<int>& rows) { return m_main->ExtractForDrag(rows); };
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { ShowListMenu(p); });
    // Shift+F10 opens the list's context menu, as the menu key does.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), m_list);
    // As a widget shortcut, Shift+F10 acts only while the list has the focus.
    menuKey->setContext(Qt::WidgetShortcut);
    // true makes ShowListMenu place the menu at the current row instead of at the pointer.
    connect(menuKey, &QShortcut::activated, this, [this] { ShowListMenu(QPoint(), true); });
    // Esc stops a running command, as its Cancel button does; only then, so that it closes the help
    // window and the dialogs at other times.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escape->setContext(Qt::ApplicationShortcut);
    // Only the busy branch of SetBusyCursor enables it, so at other times Esc reaches the focused
    // window as usual.
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, [this] {
        if (m_busy) m_cancelRequested = true;
    });

    // A copy opened from the archive and changed meanwhile is offered back when the window comes to the
    // front, and from time to time while it is there.
    auto* openedCheck = new QTimer(this);
    // The check runs every 1.5 seconds, but only while no modal dialog or popup is open, so its
    // question never stacks over another window.
    openedCheck->setInterval(1500);
    connect(openedCheck, &QTimer::timeout, this, [this] {
        if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget()) m_main->CheckOpenedItems();
    });
    openedCheck->start();

    std::unique_ptr<IArchiveEngine> engine =
        options.MakeEngine ? options.MakeEngine() : std::make_unique<TEngineArchive>();
    // The logic is made last, once every widget it drives through this window exists.
    m_main = std::make_unique<TFMain>(*this, std::move(engine), std::move(environment));
    m_main->StartUp();
}

TQtMainWindow::~TQtMainWindow() {
    // The list's rows are the logic's, which goes before the widgets: the list shows nothing from here on.
    m_list->Model()->Unbind();
}  // the help viewer goes with the window

void TQtMainWindow::CreateActions() {
    // Command values run from 0 to kAppCommandCount - 1 and index m_actions directly.
    for (int i = 0; i < kAppCommandCount; ++i) {
        const auto c = TAppCommand(i);
        const TCommandInfo& info = CommandInfo(c);
        auto* action = new QAction(info.Caption, this);
        action->setObjectName(info.Name);
        // An empty shortcut string means the command has no key.
        if (*info.Shortcut) action->setShortcut(QKeySequence(info.Shortcut));
        // Exit keeps its own key and gets Alt+F4 as a second one.
        if (c == actExit) action->setShortcuts({QKeySequence(info.Shortcut), QKeySequence("Alt+F4")});
        action->setToolTip(*info.Hint ? QString(info.Hint) : QString());
        if (*IconFor(c)) action->setIcon(OwnIcon(IconFor(c)));
        // The delete key belongs to the list, not to text fields elsewhere.
        action->setShortcutContext(c == actDeleteFiles ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, c] { m_main->Run(c); });
        m_actions[size_t(i)] = action;
        addAction(action);  // shortcuts work also for commands without a menu entry
    }
    // English is checked at start; CheckCommand moves the mark later.
    m_actions[actEnglish]->setCheckable(true);
    m_actions[actGerman]->setCheckable(true);
    m_actions[actEnglish]->setChecked(true);
}

void TQtMainWindow::CreateMenus() {
    // Select All cannot have Ctrl+A: that is Add File(s).
    m_selectAll = new QAction("Select A&ll", this);
    m_selectAll->setObjectName("actSelectAll");
    m_selectAll->setShortcut(QKeySequence("Ctrl+Shift+A"));
    connect(m_selectAll, &QAction::triggered, this, [this] { m_list->selectAll(); });
    addAction(m_selectAll);
    // A kAppCommandCount entry in a menu's list stands for a separator.
    for (const TMenuInfo& menuInfo : MainMenus()) {
        QMenu* menu = menuBar()->addMenu(menuInfo.Caption);
        // A command that is not offered says why (an archive that is read only) also in the menu.
        menu->setToolTipsVisible(true);
        for (int i = 0; i < menuInfo.Count; ++i) {
            const TAppCommand c = menuInfo.Entries[size_t(i)];
            if (c == kAppCommandCount) menu->addSeparator();
            else menu->addAction(m_actions[size_t(c)]);
            // The recent archives submenu goes right after Open and stays disabled until
            // SetRecentArchives gives it entries.
            if (c == actOpenArchive) {
                m_recentMenu = menu->addMenu("Open &Recent");
                m_recentMenu->setObjectName("RecentMenu");
                m_recentMenu->setEnabled(false);
            }
            if (c == actTestArchive) menu->addAction(m_selectAll);
        }
    }
}

void TQtMainWindow::CreateToolBar() {
    QToolBar* bar = addToolBar("Toolbar");
    bar->setObjectName("ToolBar1");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Slots are command values except for two markers: a separator and the place of the template
    // list.
    for (int slot : ToolbarSlots()) {
        if (slot == kToolbarSeparator) {
            bar->addSeparator();
        } else if (slot == kToolbarTemplateList) {
            m_cbxTemplates = new QComboBox(bar);
            m_cbxTemplates->setObjectName("cbxTemplates");
            m_cbxTemplates->setAccessibleName("Templates");
            m_cbxTemplates->setFixedWidth(160);
            bar->addWidget(m_cbxTemplates);
        } else {
            QAction* action = m_actions[size_t(slot)];
            bar->addAction(action);
            // A command without a tooltip shows none (Qt would show its caption).
            if (!*CommandInfo(TAppCommand(slot)).Hint) bar->widgetForAction(action)->installEventFilter(this);
        }
    }
}

void TQtMainWindow::CreateStatusArea() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    // Makes one named status label with a minimum width.
    auto panel = [bar](const char* name, int minWidth) {
        auto* label = new QLabel(bar);
        label->setObjectName(name);
        label->setMinimumWidth(minWidth);
        return label;
    };
    // Puts a 16x16 icon before a label in one named panel.
    auto iconPanel = [bar](const char* panelName, QLabel* label, const QIcon& icon) {
        auto* box = new QWidget(bar);
        box->setObjectName(panelName);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* image = new QLabel(box);
        image->setPixmap(icon.pixmap(16, 16));
        layout->addWidget(image);
        layout->addWidget(label);
        return box;
    };
    m_panFileCount = panel("panFileCount", 130);
    m_panFileCount->setAccessibleName("Items in archive");
    m_labCompression = panel("labCompression", 50);
    m_labCompression->setAccessibleName("Compression");
    m_labEncryption = panel("labEncryption", 90);
    m_labEncryption->setAccessibleName("Encryption");
    m_panStatus = panel("panStatus", 90);
    m_panStatus->setAccessibleName("Status");
    m_progress = new QProgressBar(bar);
    m_progress->setObjectName("ProgressBar1");
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName("Progress");
    m_progress->setMaximumHeight(16);
    m_cancel = new QPushButton("Cancel", bar);
    m_cancel->setObjectName("btnCancelCommand");
    m_cancel->setAccessibleName("Cancel the running command");
    m_cancel->setVisible(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });

    bar->addWidget(m_panFileCount);
    bar->addWidget(iconPanel("panCompression", m_labCompression, OwnIcon("package")));
    bar->addWidget(iconPanel("panEncryption", m_labEncryption, OwnIcon("password")));
    bar->addWidget(m_panStatus);
    // Stretch 1 gives the progress bar all spare width of the status bar.
    bar->addWidget(m_progress, 1);
    bar->addWidget(m_cancel);
    bar->setContentsMargins(0, 0, 5, 0);
}

QLabel* TQtMainWindow::Panel(TPanel p) {
    switch (p) {
        case TPanel::FileCount: return m_panFileCount;
        case TPanel::Compression: return m_labCompression;
        case TPanel::Encryption: return m_labEncryption;
        case TPanel::Status: return m_panStatus;
    }
    // Reached only for a value outside TPanel; such text goes to the status panel.
    return m_panStatus;
}

void TQtMainWindow::ShowError(const std::string& text) {
    // An ErrorSink set from outside takes the message instead of the box.
    if (ErrorSink) ErrorSink(text);
    else ShowErrorBox(this, text);
    TakeBackFocus();
}

void TQtMainWindow::ShowInformation(const std::string& text) {
    TArrowCursorScope arrow;
    QMessageBox box(QMessageBox::Information, kAppTitle, Q(text), QMessageBox::Ok, this);
    box.exec();
    TakeBackFocus();
}

bool TQtMainWindow::AskYesNo(const std::string& text) {
    const bool yes = AskYesNoBox(this, text);
    TakeBackFocus();
    return yes;
}

void TQtMainWindow::ShowWarning(const std::string& text) {
    ShowWarningBox(this, text);
    TakeBackFocus();
}

TOverwriteAnswer TQtMainWindow::AskOverwrite(const TOverwriteQuestion& question) {
    TArrowCursorScope arrow;
    TFOverwrite dialog(this, question);
    dialog.exec();
    TakeBackFocus();
    return dialog.Answer();
}

TFailureAnswer TQtMainWindow::AskItemFailure(const std::string& text) {
    const TFailureAnswer answer = AskItemFailureBox(this, text);
    TakeBackFocus();
    return answer;
}

bool TQtMainWindow::AskItemPassword(const std::string& caption, const std::string& prompt, std::string& password) {
    const bool ok = AskPasswordBox(this, caption, prompt, password);
    TakeBackFocus();
    return ok;
}

void TQtMainWindow::ShowTestResult(const TTestReport& report) {
    TArrowCursorScope arrow;
    TFTestResult dialog(this, report);
    dialog.exec();
    TakeBackFocus();
}

void TQtMainWindow::TakeBackFocus() {
    // Not while another dialog still waits (a dialog's own error message closes back into the dialog).
    if (QApplication::activeModalWidget()) return;
    activateWindow();
    if (m_list) m_list->setFocus(Qt::OtherFocusReason);
}

// Constructs TDialog as (parent, extra arguments, data, error sink, help sink) and copies Data()
// into data only on Accepted, so a cancelled dialog leaves data untouched. ShowTemplateDialog, for
// example, passes its caption as the extra argument.
template <class TDialog, class TData, class... TArgs>
bool TQtMainWindow::RunDialog(TData& data, TArgs&&... args) {
    TArrowCursorScope arrow;
    TDialog dialog(this, std::forward<TArgs>(args)..., data, [this](const std::string& t) { ShowError(t); },
                   [this](int c) { m_main->DialogHelp(c); });
    const bool ok = dialog.exec() == QDialog::Accepted;
    TakeBackFocus();
    if (!ok) return false;
    data = dialog.Data();
    return true;
}

bool TQtMainWindow::ShowNewArchiveDialog(TNewArchiveData& data) { return RunDialog<TFNewArchive>(data); }

bool TQtMainWindow::ShowAddFilesDialog(TAddFilesData& data) { return RunDialog<TFAddFiles>(data); }

bool TQtMainWindow::ChooseFilesToAdd(TAddSingleFileData& data) {
    // A chooser set from outside replaces the file dialog.
    if (AddFilesChooser) return AddFilesChooser(data);
    TArrowCursorScope arrow;
    TOpenDialogStorePath dialog(this);
    // The last folder is reused only while it still is a directory.
    if (!m_state.AddFolder.empty() && QFileInfo(QPath(m_state.AddFolder)).isDir())
        dialog.setDirectory(QPath(m_state.AddFolder));
    if (dialog.exec() != QDialog::Accepted) return false;
    // The folder is remembered on acceptance even if no file ends up chosen.
    m_state.AddFolder = SPath(dialog.directory().absolutePath());
    data.Files.clear();
    for (const QString& f : dialog.ChosenPaths()) data.Files.push_back(SPath(f));
    data.StorePathIndex = dialog.StorePathIndex();
    // An accepted dialog with no files still counts as no choice.
    return !data.Files.empty();
}

void TQtMainWindow::ShowAbout(const TAboutInfo& info) {
    TArrowCursorScope arrow;
    TFAbout dialog(this, info);
    dialog.exec();
}

bool TQtMainWindow::ShowTemplateDialog(const std::string& caption, TTemplateData& data) {
    return RunDialog<TFEditTemplate>(data, caption);
}

bool TQtMainWindow::ShowExtractDialog(TExtractData& data) { return RunDialog<TFExtract>(data); }

bool TQtMainWindow::ShowDeleteDialog(TDeleteData& data) { return RunDialog<TFDelete>(data); }

bool TQtMainWindow::ShowSettingsDialog(TSettingsData& data) { return RunDialog<TfrmSettings>(data); }

bool TQtMainWindow::ShowPasswordDialog(const std::string& caption, std::string& password) {
    TArrowCursorScope arrow;
    TFPassword dialog(this, Q(caption));
    const bool ok = dialog.exec() == QDialog::Accepted;
    TakeBackFocus();
    if (!ok) return false;
    password = S(dialog.Password());
    return true;
}

std::optional<std::string> TQtMainWindow::ChooseArchiveToOpen() {
    TArrowCursorScope arrow;
    QFileDialog dialog(this, "Open Archive");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({"Halvana Secure Archives (*.kvx)",
                           "Other Archives (*.zip *.tar *.tar.gz *.tgz *.tar.bz2 *.tbz2 *.tar.xz *.txz *.tar.zst "
                           "*.tar.lz4 *.7z *.iso *.cpio *.deb *.a *.ar *.rar *.gz *.bz2 *.xz *.zst)",
                           "All Files (*)"});
    if (!m_state.OpenFolder.empty() && QFileInfo(QPath(m_state.OpenFolder)).isDir())
        dialog.setDirectory(QPath(m_state.OpenFolder));
    // An accepted dialog with no selected file counts as cancelled.
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    TakeBackFocus();
    if (!chosen) return std::nullopt;
    // The folder is remembered for the next open, and SaveWindowState passes it on.
    m_state.OpenFolder = SPath(dialog.directory().absolutePath());
    return SPath(dialog.selectedFiles().front());
}

bool TQtMainWindow::ShowOpenWithDialog(TOpenWithData& data) { return RunDialog<TFOpenWith>(data); }

void TQtMainWindow::ShowProperties(const std::vector<TFactLine>& lines) {
    TArrowCursorScope arrow;
    TFProperties dialog(this, lines);
    dialog.exec();
    TakeBackFocus();
}

std::vector<std::string> TQtMainWindow::MimeTypesOf(const std::string& fileName) {
    const QMimeDatabase database;
    // MatchExtension decides by the name alone and reads no file, so the name need not exist on
    // disk.
    const QMimeType type = database.mimeTypeForFile(QPath(fileName), QMimeDatabase::MatchExtension);
    // The list starts with the type itself, followed by its aliases and then every ancestor type.
    std::vector<std::string> types{S(type.name())};
    for (const QString& alias : type.aliases()) types.push_back(S(alias));
    for (const QString& parent : type.allAncestors()) types.push_back(S(parent));
    return types;
}

bool TQtMainWindow::ProgramExists(const std::string& program) {
    const QString name = QPath(program);
    // A name with a slash is a path and has to be an executable file; a bare name is looked up on
    // the search path.
    if (name.contains('/')) return QFileInfo(name).isExecutable();
    return !QStandardPaths::findExecutable(name).isEmpty();
}

bool TQtMainWindow::StartProgram(const std::vector<std::string>& arguments, bool inTerminal) {
    if (ProgramSink) return ProgramSink(arguments, inTerminal);
    if (arguments.empty()) return false;
    QStringList args;
    for (const std::string& a : arguments) args << QPath(a);
    // A program for a terminal gets the desktop's terminal emulator around it.
    if (inTerminal) args = QStringList{"-e"} + args;
    const QString program = inTerminal ? QString("x-terminal-emulator") : args.takeFirst();
    // startDetached leaves the program running independently of this window and reports whether it
    // started.
    return QProcess::startDetached(program, args);
}

void TQtMainWindow::SetBusyCursor(bool on) {
    // A repeated call with the same state does nothing, which keeps the override cursor pushes and
    // restores in pairs.
    if (on == m_busy) return;
    m_busy = on;
    if (on) {
        // A cancel left over from an earlier command is cleared when a new one starts.
        m_cancelRequested = false;
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // Only the Cancel button stays usable: it answers with the arrow over the busy window.
        m_cancel->setCursor(Qt::ArrowCursor);
        m_cancel->setVisible(true);
        // Actions are disabled without touching m_enabled, which the other branch restores them
        // from.
        for (QAction* a : m_actions) a->setEnabled(false);
        m_escape->setEnabled(true);
        m_cbxTemplates->setEnabled(false);
        m_recentMenu->setEnabled(false);
    } else {
        QApplication::restoreOverrideCursor();
        m_cancel->setVisible(false);
        m_escape->setEnabled(false);
        for (size_t i = 0; i < m_actions.size(); ++i) m_actions[i]->setEnabled(m_enabled[i]);
        m_cbxTemplates->setEnabled(true);
        // The recent menu comes back enabled only if it has entries.
        m_recentMenu->setEnabled(!m_recentMenu->actions().isEmpty());
    }
}

void TQtMainWindow::ProcessEvents() { QApplication::processEvents(); }

void TQtMainWindow::EnableCommand(TAppCommand command, bool enabled) {
    m_enabled[size_t(command)] = enabled;
    // During a command the wanted state is only recorded; it is applied when the command ends.
    if (!m_busy) m_actions[size_t(command)]->setEnabled(enabled);
}

void TQtMainWindow::SetCommandNote(TAppCommand command, const std::string& note) {
    const char* hint = CommandInfo(command).Hint;
    // A note, such as why a command is not offered, replaces the hint; an empty note brings back
    // the hint, or no tooltip if there is none.
    m_actions[size_t(command)]->setToolTip(!note.empty() ? Q(note) : *hint ? QString(hint) : QString());
}

void TQtMainWindow::UpdateToolbar() {
    // Toolbar buttons and menu entries share one QAction each, so they always agree.
}

void TQtMainWindow::CheckCommand(TAppCommand command, bool checked) { m_actions[size_t(command)]->setChecked(checked); }

void TQtMainWindow::SetCommandCaption(TAppCommand command, const std::string& caption) {
    m_actions[size_t(command)]->setText(Q(caption));
}

void TQtMainWindow::SetPanelText(TPanel panel, const std::string& text) { Panel(panel)->setText(Q(text)); }

void TQtMainWindow::SetCaption(const std::string& caption) { setWindowTitle(Q(caption)); }

void TQtMainWindow::SetProgress(int position) { m_progress->setValue(position); }

void TQtMainWindow::AcceptDroppedFiles(bool accept) { m_list->setAcceptDrops(accept); }

// The model shows rows owned by the logic; resets and reorders come as begin/end pairs around each
// change so that the view refreshes.
void TQtMainWindow::ListBind(TContentsRows& rows) { m_list->Model()->Bind(rows); }

void TQtMainWindow::ListBeginReset() { m_list->Model()->BeginReset(); }

void TQtMainWindow::ListEndReset() { m_list->Model()->EndReset(); }

void TQtMainWindow::ListBeginReorder() { m_list->Model()->BeginReorder(); }

void TQtMainWindow::ListEndReorder(const TSortState& sort) {
    m_list->Model()->EndReorder();
    // The sort indicator follows the order the logic chose, not merely the last header click.
    m_list->header()->setSortIndicator(sort.Column, sort.Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

int TQtMainWindow::ListSelectedCount() { return m_list->SelectedCount(); }

std::vector<int> TQtMainWindow::ListSelectedRows() { return m_list->SelectedRows(); }

void TQtMainWindow::ListFillPathColumn() { m_list->FillPathColumn(); }

void TQtMainWindow::ListShowLocation(const TListLocation& location) {
    m_browse->ShowLocation(location);
    // A folder shown anew starts at its first row, ready for the keys.
    if (m_list->RowCount() > 0 && !m_list->currentIndex().isValid())
        m_list->selectionModel()->setCurrentIndex(m_list->Model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

void TQtMainWindow::SetTemplateNames(const std::vector<std::string>& names) {
    m_cbxTemplates->clear();
    for (const auto& n : names) m_cbxTemplates->addItem(QPath(n));
    // The first template is shown, or none for an empty list.
    m_cbxTemplates->setCurrentIndex(names.empty() ? -1 : 0);
}

std::string TQtMainWindow::CurrentTemplateName() { return SPath(m_cbxTemplates->currentText()); }

void TQtMainWindow::SelectTemplateName(const std::string& name) {
    // Case is ignored; a name that is not found leaves the list with no current entry.
    m_cbxTemplates->setCurrentIndex(m_cbxTemplates->findText(QPath(name), Qt::MatchFixedString));
}

// Each call makes a new prompt bound to this window.
std::shared_ptr<IDZVPrompt> TQtMainWindow::EnginePrompt() { return std::make_shared<TQtEnginePrompt>(this); }

TLocaleFormat TQtMainWindow::LocaleFormat() { return SystemLocaleFormat(); }

int TQtMainWindow::IconIndexForFile(const std::string& fileName) {
    // Each call adds an icon and returns its index, even for a type seen before: three calls give
    // 0, 1 and 2.
    m_icons.push_back(FileTypeIcon(fileName));
    return int(m_icons.size()) - 1;
}

QIcon TQtMainWindow::RowIcon(const TListRow& row) {
    // An index outside the list gives an empty icon.
    if (row.IconIndex < 0 || size_t(row.IconIndex) >= m_icons.size()) return {};
    const size_t index = size_t(row.IconIndex);
    if (!row.Encrypted) return m_icons[index];
    // Locked variants are made on first use by an encrypted row and cached in a vector kept as
    // long as m_icons. A null entry has not been made yet.
    if (m_lockedIcons.size() < m_icons.size()) m_lockedIcons.resize(m_icons.size());
    if (m_lockedIcons[index].isNull()) m_lockedIcons[index] = LockedIcon(m_icons[index]);
    return m_lockedIcons[index];
}

int TQtMainWindow::IconIndexForFolder() {
    m_icons.push_back(FolderIcon());
    return int(m_icons.size()) - 1;
}

void TQtMainWindow::OpenHelpFile(const std::string& fileName, int context) {
    // A missing file is reported before any viewer is made.
    if (!QFileInfo::exists(QPath(fileName))) {
        ShowError("Cannot find the help file " + fileName + ".");
        return;
    }
    // One viewer is created on first use and kept for later requests. It has no parent, so
    // closeEvent closes it explicitly.
    if (!m_helpViewer) {
        m_helpViewer = std::make_unique<THelpViewer>();
        m_helpViewer->setWindowIcon(windowIcon());
    }
    m_helpViewer->Open(fileName, context);
}

bool TQtMainWindow::OpenDocument(const std::string& fileName) {
    // A sink set from outside opens the document instead of the desktop.
    if (DocumentSink) return DocumentSink(fileName);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QPath(fileName)));
}

void TQtMainWindow::RestoreWindowState(const TWindowState& state) {
    // The whole state is kept, so later file dialogs find the open and add folders.
    m_state = state;
    // A size of zero or less keeps the default size and place.
    if (state.Width > 0 && state.Height > 0) {
        // The remembered place is the frame's (title bar included), as move() takes it. The window is kept
        // whole on the screen that holds its middle, or on the first one: a smaller screen, another scale
        // or a screen that is gone must not leave the status bar or the title bar out of reach.
        const QPoint middle(state.X + state.Width / 2, state.Y + state.Height / 2);
        const QScreen* screen = QGuiApplication::screenAt(middle);
        if (!screen) screen = QGuiApplication::primaryScreen();
        QRect wanted(state.X, state.Y, state.Width, state.Height);
        if (screen) {
            constexpr int kTitleAllowance = 40;  // the frame is not known before the window is shown
            const QRect room = screen->availableGeometry();
            wanted.setWidth(std::min(wanted.width(), room.width()));
            wanted.setHeight(std::min(wanted.height(), room.height() - kTitleAllowance));
            // A 1200x900 window at (1800, 100) has its middle off every screen, so the primary
            // screen is used; if that screen is 1920x1040 at the origin, the height stays 900, the
            // left is clamped to 720 and the top to at most 100.
            wanted.moveLeft(std::clamp(wanted.left(), room.left(), room.right() + 1 - wanted.width()));
            wanted.moveTop(std::clamp(wanted.top(), room.top(), room.bottom() + 1 - kTitleAllowance - wanted.height()));
        }
        resize(wanted.size());
        move(wanted.topLeft());
    }
    // Maximized is applied after the normal geometry is set, so un-maximizing returns to the
    // restored place.
    if (state.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
    // Only columns before colPath are restored, and widths of zero are skipped.
    for (size_t c = 0; c < state.ColumnWidths.size() && int(c) < colPath; ++c)
        if (state.ColumnWidths[c] > 0) m_list->header()->resizeSection(int(c), state.ColumnWidths[c]);
    m_list->header()->setSortIndicator(state.SortColumn, state.SortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TQtMainWindow::SaveWindowState(TWindowState& state) {
    // The place of the frame, which is what RestoreWindowState moves: saving the inner place would move
    // the window down by its title bar at every start.
    const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
    // A maximized window saves its normal size and place, so un-maximizing after the next start
    // returns there.
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    // An inner top-left of (100, 130) under a frame at (100, 100) gives an offset of (0, 30), and
    // Y is saved as 100.
    state.X = normal.x() - frameOffset.x();
    state.Y = normal.y() - frameOffset.y();
    state.Width = normal.width();
    state.Height = normal.height();
    state.Maximized = isMaximized();
    state.ColumnWidths.clear();
    // Like RestoreWindowState, this covers only the columns before colPath.
    for (int c = 0; c < colPath; ++c) state.ColumnWidths.push_back(m_list->header()->sectionSize(c));
    state.OpenFolder = m_state.OpenFolder;
    state.AddFolder = m_state.AddFolder;
}

void TQtMainWindow::SetRecentArchives(const std::vector<std::string>& fileNames) {
    m_recentMenu->clear();
    for (size_t i = 0; i < fileNames.size(); ++i) {
        // Entries are numbered from 1, with the number as the access key. A "&" in a path is
        // doubled so that it shows as text: /tmp/a&b.zip becomes "&1 /tmp/a&&b.zip".
        const QString label = QString("&%1 %2").arg(i + 1).arg(QPath(fileNames[i]).replace("&", "&&"));
        QAction* action = m_recentMenu->addAction(label);
        // Only the index is captured, and the logic picks the file from its own list.
        connect(action, &QAction::triggered, this, [this, i] { m_main->OpenRecentArchive(i); });
    }
    m_recentMenu->setEnabled(!fileNames.empty());
}

std::optional<std::string> TQtMainWindow::BrowseFolder(const std::string& start) {
    TArrowCursorScope arrow;
    const QString dir = QFileDialog::getExistingDirectory(this, "Select Directory", QPath(start), QFileDialog::ShowDirsOnly);
    if (dir.isEmpty()) return std::nullopt;
    return SPath(dir);
}

void TQtMainWindow::FileAssociationsChanged(const std::string& dataHome) {
    if (m_refreshDesktopCaches) RefreshAssociationCaches(dataHome);
}

void TQtMainWindow::CloseMainWindow() { close(); }

void TQtMainWindow::ShowListMenu(const QPoint& point, bool fromKeyboard) {
    QPoint position = point;
    if (fromKeyboard) {
        // Opened from the keyboard, the menu needs a current row and appears at that row's centre.
        if (!m_list->currentIndex().isValid()) return;
        position = m_list->visualRect(m_list->currentIndex()).center();
    }
    // No menu opens over empty space below the rows.
    if (!m_list->indexAt(position).isValid()) return;
    QMenu menu(this);
    menu.setObjectName("ListMenu");
    QAction* execute = menu.addAction("E&xecute");
    // Execute is offered only for exactly one selected row and only while no command runs.
    execute->setEnabled(m_list->SelectedCount() == 1 && !m_busy);
    connect(execute, &QAction::triggered, this, [this] { m_main->Run(actExecuteFiles); });
    menu.addAction(m_actions[actOpenWith]);
    menu.addAction(m_actions[actExtractFiles]);
    menu.addAction(m_actions[actExtractHere]);
    menu.addAction(m_actions[actExtractToFolder]);
    menu.addAction(m_actions[actDeleteFiles]);
    menu.addSeparator();
    QAction* copy = menu.addAction("&Copy Name");
    connect(copy, &QAction::triggered, this, [this] {
        QStringList names;
        for (const int row : m_list->SelectedRows()) {
            const TListRow& cells = m_list->RowAt(row);
            // Each selected row gives its path column followed by its name column, one line per
            // row.
            names << QPath(cells.Cells[colPath] + cells.Cells[colName]);
        }
        QGuiApplication::clipboard()->setText(names.join('\n'));
    });
    menu.addAction(m_selectAll);
    menu.addSeparator();
    menu.addAction(m_actions[actProperties]);
    // A hook set from outside receives the menu instead of it being shown.
    if (ListMenuShown) ListMenuShown(&menu);
    else menu.exec(m_list->viewport()->mapToGlobal(position));
}

bool TQtMainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && m_main)
        QTimer::singleShot(0, this, [this] {
            if (!QApplication::activeModalWidget()) m_main->CheckOpenedItems();
        });
    return QMainWindow::event(event);
}

bool TQtMainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Drops are handled only while AcceptDroppedFiles allows them.
    if (m_list && watched == m_list->viewport() && m_list->acceptDrops()) {
        // Files from the desktop: every local path, whole, in the order the drag lists them.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            // Rows dragged out of this list are not offered back to it.
            if (drag->mimeData()->hasUrls() && drag->source() != m_list) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop && static_cast<QDropEvent*>(event)->source() != m_list) {
            auto* drop = static_cast<QDropEvent*>(event);
            std::vector<std::string> paths;
            for (const QUrl& url : drop->mimeData()->urls())
                if (url.isLocalFile()) paths.push_back(SPath(url.toLocalFile()));
            drop->acceptProposedAction();
            // The dialog runs after the drop is released, so the dragging program is not held up.
            QTimer::singleShot(0, this, [this, paths] { m_main->FilesDropped(paths); });
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip) return true;  // installed on buttons that show no tooltip
    return QMainWindow::eventFilter(watched, event);
}

void TQtMainWindow::closeEvent(QCloseEvent* event) {
    if (m_busy) {
        // The running command finishes first; closing asks it to stop.
        m_cancelRequested = true;
        event->ignore();
        return;
    }
    // The logic shuts down before the help viewer closes and the close is accepted.
    m_main->Shutdown();
    if (m_helpViewer) m_helpViewer->close();
    event->accept();
}

void TQtMainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show starts the logic's Shown step; showing again after minimizing does
    // nothing.
    if (m_shown) return;
    m_shown = true;
    // After the window has been painted, so that the password prompt appears over a visible window.
    QTimer::singleShot(0, this, [this] { m_main->Shown(); });
}

}  // namespace sorvel::ui
