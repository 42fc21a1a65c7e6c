// TQtMainWindow: the main window on Qt Widgets. It is the application's window layer: menus, toolbar,
// contents list, status area and dialogs; the logic of every command is TFMain's.
#pragma once
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/WindowLayer.h"
#include "app/main/FMain.h"
#include "ui/HelpViewer.h"
#include "ui/TextCollation.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QShortcut;

namespace sorvel::ui {

class TBrowseBar;
class TContentsList;
class THelpViewer;

struct TMainWindowOptions {
    // Without a factory the real engine is used.
    std::function<std::unique_ptr<IArchiveEngine>()> MakeEngine;
    // Tests on temporary directories leave the desktop's caches alone.
    bool RefreshDesktopCaches = true;
};

class TQtMainWindow : public QMainWindow, public IWindowLayer {
public:
    // Builds the window and runs TFMain's start-up sequence.
    explicit TQtMainWindow(TAppEnvironment environment, TMainWindowOptions options = TMainWindowOptions());
    ~TQtMainWindow() override;

    TFMain& Main() { return *m_main; }
    QAction* Action(TAppCommand c) { return m_actions[size_t(c)]; }
    TContentsList* List() { return m_list; }
    TBrowseBar* Browse() { return m_browse; }
    THelpViewer* HelpViewer() { return m_helpViewer.get(); }
    QMenu* RecentMenu() { return m_recentMenu; }
    QAction* SelectAllAction() { return m_selectAll; }
    QComboBox* TemplateList() { return m_cbxTemplates; }
    QLabel* Panel(TPanel p);
    QProgressBar* Progress() { return m_progress; }
    QPushButton* CancelButton() { return m_cancel; }

    // Tests replace the message boxes with recorders.
    std::function<void(const std::string&)> ErrorSink;
    // Tests answer the Add File(s) file dialog; without it the real dialog is shown.
    std::function<bool(TAddSingleFileData&)> AddFilesChooser;
    // Tests record the documents handed to the desktop instead of opening them.
    std::function<bool(const std::string&)> DocumentSink;
    // Tests record the programs started instead of starting them.
    std::function<bool(const std::vector<std::string>&, bool inTerminal)> ProgramSink;
    // Tests look at the list's context menu instead of showing it.
    std::function<void(QMenu*)> ListMenuShown;

    // IWindowLayer
    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    TOverwriteAnswer AskOverwrite(const TOverwriteQuestion& question) override;
    TFailureAnswer AskItemFailure(const std::string& text) override;
    bool AskItemPassword(const std::string& caption, const std::string& prompt, std::string& password) override;
    void ShowTestResult(const TTestReport& report) override;
    bool ShowNewArchiveDialog(TNewArchiveData& data) override;
    bool ShowSettingsDialog(TSettingsData& data) override;
    bool ShowAddFilesDialog(TAddFilesData& data) override;
    bool ChooseFilesToAdd(TAddSingleFileData& data) override;
    void ShowAbout(const TAboutInfo& info) override;
    bool ShowTemplateDialog(const std::string& caption, TTemplateData& data) override;
    bool ShowExtractDialog(TExtractData& data) override;
    bool ShowDeleteDialog(TDeleteData& data) override;
    bool ShowPasswordDialog(const std::string& caption, std::string& password) override;
    std::optional<std::string> ChooseArchiveToOpen() override;
    bool ShowOpenWithDialog(TOpenWithData& data) override;
    void ShowProperties(const std::vector<TFactLine>& lines) override;
    std::vector<std::string> MimeTypesOf(const std::string& fileName) override;
    bool ProgramExists(const std::string& program) override;
    bool StartProgram(const std::vector<std::string>& arguments, bool inTerminal) override;
    void SetBusyCursor(bool on) override;
    void ProcessEvents() override;
    bool CancelRequested() override { return m_cancelRequested; }
    void EnableCommand(TAppCommand command, bool enabled) override;
    void SetCommandNote(TAppCommand command, const std::string& note) override;
    void UpdateToolbar() override;
    void CheckCommand(TAppCommand command, bool checked) override;
    void SetCommandCaption(TAppCommand command, const std::string& caption) override;
    void SetPanelText(TPanel panel, const std::string& text) override;
    void SetProgress(int position) override;
    void AcceptDroppedFiles(bool accept) override;
    void ListBind(TContentsRows& rows) override;
    void ListBeginReset() override;
    void ListEndReset() override;
    void ListBeginReorder() override;
    void ListEndReorder(const TSortState& sort) override;
    int ListSelectedCount() override;
    std::vector<int> ListSelectedRows() override;
    void ListFillPathColumn() override;
    void ListShowLocation(const TListLocation& location) override;
    ITextCollation& TextCollation() override { return m_collation; }
    void SetTemplateNames(const std::vector<std::string>& names) override;
    std::string CurrentTemplateName() override;
    void SelectTemplateName(const std::string& name) override;
    std::shared_ptr<IDZVPrompt> EnginePrompt() override;
    TLocaleFormat LocaleFormat() override;
    int IconIndexForFile(const std::string& fileName) override;
    void OpenHelpFile(const std::string& fileName, int context) override;
    bool OpenDocument(const std::string& fileName) override;
    int IconIndexForFolder() override;
    void SetCaption(const std::string& caption) override;
    void RestoreWindowState(const TWindowState& state) override;
    void SaveWindowState(TWindowState& state) override;
    void SetRecentArchives(const std::vector<std::string>& fileNames) override;
    std::optional<std::string> BrowseFolder(const std::string& start) override;
    void FileAssociationsChanged(const std::string& dataHome) override;
    void CloseMainWindow() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusArea();
    // The list's context menu at a point of its viewport; from the keyboard, at the current row.
    void ShowListMenu(const QPoint& position, bool fromKeyboard = false);
    // The dialogs have closed: the keys go to this window again.
    void TakeBackFocus();
    QIcon RowIcon(const TListRow& row);
    // A modal dialog of the logic's fields: shown with the arrow cursor, its fields copied back on OK.
    template <class TDialog, class TData, class... TArgs>
    bool RunDialog(TData& data, TArgs&&... args);

    std::array<QAction*, kAppCommandCount> m_actions{};
    std::array<bool, kAppCommandCount> m_enabled{};
    TContentsList* m_list = nullptr;
    TBrowseBar* m_browse = nullptr;
    QComboBox* m_cbxTemplates = nullptr;
    QLabel* m_panFileCount = nullptr;
    QLabel* m_labCompression = nullptr;
    QLabel* m_labEncryption = nullptr;
    QLabel* m_panStatus = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QShortcut* m_escape = nullptr;  // stops a running command; free for other windows otherwise
    std::vector<QIcon> m_icons;
    std::vector<QIcon> m_lockedIcons;  // the same with the mark of an encrypted item, made when first shown
    TQtTextCollation m_collation;
    bool m_busy = false;
    bool m_cancelRequested = false;
    bool m_shown = false;
    bool m_refreshDesktopCaches = true;
    std::unique_ptr<THelpViewer> m_helpViewer;
    QMenu* m_recentMenu = nullptr;
    QAction* m_selectAll = nullptr;
    TWindowState m_state;  // the folders of the file dialogs, as last used
    std::unique_ptr<TFMain> m_main;
};

}  // namespace sorvel::ui
