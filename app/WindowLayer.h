// What the application logic needs of the windows: messages, modal dialogs (fields in, fields out),
// the busy state, command states, the status area, the contents list and the platform services. The
// desktop program implements it with the widget toolkit; tests implement it with a script.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AboutInfo.h"
#include "app/WindowState.h"
#include "app/Commands.h"
#include "app/JobQuestions.h"
#include "app/dialogs/AddFilesDialog.h"
#include "app/dialogs/FilesDialogs.h"
#include "app/dialogs/NewArchiveDialog.h"
#include "app/dialogs/OpenWithDialog.h"
#include "app/dialogs/SettingsDialog.h"
#include "app/list/ContentsRows.h"
#include "app/list/ListCells.h"
#include "app/templates/TemplateFile.h"
#include "app/list/LocaleFormat.h"
#include "engine/ArchiveFacts.h"
#include "engine/Prompt.h"

namespace sorvel {

enum class TPanel { FileCount, Compression, Encryption, Status };

// What Test Archive found: the first line, what the directory says, and every failed item.
struct TTestReport {
    std::string Summary;
    std::string DirectoryFinding;  // a sentence; "" when the directory is intact
    std::vector<TItemProblem> Failed;
};

// Where the contents list is: the names of the folders from the archive's top down (the archive's own name
// first), whether every item is shown at once, and the filter's text.
struct TListLocation {
    std::vector<std::string> Folders;
    bool FlatView = false;
    std::string Filter;
};

// The job questions (IJobPrompts) are asked in the window's message and input boxes.
class IWindowLayer : public IJobPrompts {
public:
    // Messages: information (one OK), yes/no question (true for Yes).
    virtual void ShowInformation(const std::string& text) = 0;
    // The question's default answer is No: every question asked this way gives something up on Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // A warning (warning icon, OK).
    virtual void ShowWarning(const std::string& text) = 0;
    // The result window of Test Archive.
    virtual void ShowTestResult(const TTestReport& report) = 0;

    // Modal dialogs. Each runs its own checks on OK and returns true when it ended with OK, the fields
    // then holding what the user entered.
    virtual bool ShowNewArchiveDialog(TNewArchiveData& data) = 0;
    virtual bool ShowSettingsDialog(TSettingsData& data) = 0;
    // Add With Wildcards (in drop mode when the data say so).
    virtual bool ShowAddFilesDialog(TAddFilesData& data) = 0;
    // The file-open dialog "Add File(s)" with its store-path panel; true when files were chosen.
    virtual bool ChooseFilesToAdd(TAddSingleFileData& data) = 0;
    // The About box.
    virtual void ShowAbout(const TAboutInfo& info) = 0;
    // The template dialog with the caption "New Template" or "Edit Template".
    virtual bool ShowTemplateDialog(const std::string& caption, TTemplateData& data) = 0;
    // Extract File(s) and Delete File(s); the selection arrives already chosen ("Selected files" when
    // rows are selected).
    virtual bool ShowExtractDialog(TExtractData& data) = 0;
    virtual bool ShowDeleteDialog(TDeleteData& data) = 0;
    // The password box with the given caption; true and the (possibly empty) text on OK.
    virtual bool ShowPasswordDialog(const std::string& caption, std::string& password) = 0;
    // Open With: the applications for an item's type, or a typed command.
    virtual bool ShowOpenWithDialog(TOpenWithData& data) = 0;
    // The Archive Properties window with the archive's facts as labelled lines.
    virtual void ShowProperties(const std::vector<TFactLine>& lines) = 0;
    // The file-open dialog "Open Archive"; the chosen existing file, or nothing.
    virtual std::optional<std::string> ChooseArchiveToOpen() = 0;

    // The busy cursor over the whole application. While it is on, the window also offers a Cancel
    // button and accepts no other command.
    virtual void SetBusyCursor(bool on) = 0;
    // Lets pending window events run (painting, the Cancel button).
    virtual void ProcessEvents() = 0;
    // True once the Cancel button was pressed since the busy cursor came on.
    virtual bool CancelRequested() = 0;

    virtual void EnableCommand(TAppCommand command, bool enabled) = 0;
    // Why a command is not offered, shown as its tooltip; "" gives it its usual one back.
    virtual void SetCommandNote(TAppCommand command, const std::string& note) = 0;
    // Copies every command's enabled state to its toolbar button.
    virtual void UpdateToolbar() = 0;
    virtual void CheckCommand(TAppCommand command, bool checked) = 0;
    // A command's caption (with its access key) in the menus from now on.
    virtual void SetCommandCaption(TAppCommand command, const std::string& caption) = 0;

    virtual void SetPanelText(TPanel panel, const std::string& text) = 0;
    // The window's caption (it names the open archive).
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetProgress(int position) = 0;
    virtual void AcceptDroppedFiles(bool accept) = 0;

    // The contents list shows the logic's rows (ListBind, once, before any other list call); it asks for a
    // row's cells only when it shows that row. Changes come in brackets: rows refilled between
    // ListBeginReset and ListEndReset (no selection after), rows put in a new order between ListBeginReorder
    // and ListEndReorder (the selection and the current row stay with their items; the header then shows
    // the sort).
    virtual void ListBind(TContentsRows& rows) = 0;
    virtual void ListBeginReset() = 0;
    virtual void ListEndReset() = 0;
    virtual void ListBeginReorder() = 0;
    virtual void ListEndReorder(const TSortState& sort) = 0;
    virtual int ListSelectedCount() = 0;
    // The selected rows, top to bottom.
    virtual std::vector<int> ListSelectedRows() = 0;
    // The Path column's width becomes the list's client width minus the other columns' widths.
    virtual void ListFillPathColumn() = 0;
    // The path bar, the flat view switch and the filter field show the list's location.
    virtual void ListShowLocation(const TListLocation& location) = 0;
    // The order of texts in the user's locale, for sorting the list.
    virtual ITextCollation& TextCollation() = 0;

    // The toolbar's template list: the names in order, the first selected ("" shown when empty).
    virtual void SetTemplateNames(const std::vector<std::string>& names) = 0;
    // The text of the template list, and selecting the item of a name (without regard to case; none
    // selected when no item has it).
    virtual std::string CurrentTemplateName() = 0;
    virtual void SelectTemplateName(const std::string& name) = 0;

    // The engine's default questions, asked in this window's message and input boxes.
    virtual std::shared_ptr<IDZVPrompt> EnginePrompt() = 0;

    // Platform services.
    virtual TLocaleFormat LocaleFormat() = 0;
    // An index of the small icon for files with this name's type; the list rows carry it.
    virtual int IconIndexForFile(const std::string& fileName) = 0;
    // An index of the small folder icon.
    virtual int IconIndexForFolder() = 0;
    // Opens a help file at a context number.
    virtual void OpenHelpFile(const std::string& fileName, int context) = 0;
    // Opens a document with the program the desktop associates with its type; false when the desktop
    // has none for it or could not start it.
    virtual bool OpenDocument(const std::string& fileName) = 0;
    // The MIME type of a file by its name, then the types it is a kind of ("text/x-csrc", "text/plain").
    virtual std::vector<std::string> MimeTypesOf(const std::string& fileName) = 0;
    // Whether a program of this name (or path) can be started.
    virtual bool ProgramExists(const std::string& program) = 0;
    // Starts a program with its arguments (no shell), in a terminal when asked, not waiting for it; false
    // when it could not be started.
    virtual bool StartProgram(const std::vector<std::string>& arguments, bool inTerminal) = 0;
    // The folder browser "Select Directory", starting at the given folder; the chosen folder or nothing.
    virtual std::optional<std::string> BrowseFolder(const std::string& start) = 0;
    // Tells the desktop that the file associations under dataHome ("/" at the end) have changed.
    virtual void FileAssociationsChanged(const std::string& dataHome) = 0;
    // The remembered window state: applied once at start, and read back (place, size, column widths,
    // last folders) when the program ends. The sort and the recent archives are the logic's.
    virtual void RestoreWindowState(const TWindowState& state) = 0;
    virtual void SaveWindowState(TWindowState& state) = 0;
    // The File menu's list of recent archives, newest first.
    virtual void SetRecentArchives(const std::vector<std::string>& fileNames) = 0;
    // Closes the main window (which then runs the end of the program).
    virtual void CloseMainWindow() = 0;
};

}  // namespace sorvel
