// Start-up, settings, language, the template list, the file association, the Settings dialog and the
// end of the program.
#include "app/FileAssociation.h"
#include "app/StatusTexts.h"
#include "app/main/FMain.h"
#include "platform/DirSearch.h"
#include "platform/DirectoryTree.h"
#include "platform/FileAttributes.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel {

void TFMain::StartUp() {
    m_locale = m_window.LocaleFormat();
    m_sort = TSortState{};
    m_iconCache.clear();
    SetArchiveCommands(false);
    // The dialogs' Help buttons use m_helpFile before any Help command has run, so it starts as
    // the English file whatever the language.
    m_helpFile = m_env.ProgramDir + "sorvel_en.hlp";
    try {
        ReadSettingsFile();
    } catch (const std::exception& e) {
        ShowException(e);  // a settings file that cannot be written: the run goes on with its settings
    }
    m_windowState = ReadWindowState(m_locations.SettingsFile);
    // A stored column outside 0..kListColumnCount-1 leaves the default sort in place. A stored -1,
    // for example, changes nothing.
    if (m_windowState.SortColumn >= 0 && m_windowState.SortColumn < kListColumnCount) {
        m_sort.Column = m_windowState.SortColumn;
        m_sort.Ascending = m_windowState.SortAscending;
    }
    m_window.RestoreWindowState(m_windowState);
    m_rows.SetFlatView(m_windowState.FlatView);
    ShowLocation();
    m_window.SetRecentArchives(m_windowState.RecentArchives);
    m_window.SetCaption(MainWindowCaption(""));
    PrepareDirectories();
    LoadTemplateList();
    try {
        AssociateFileType();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TFMain::ReadSettingsFile() {
    const TAppSettings s = ReadSettings(m_locations.SettingsFile);
    m_doubleClickBehaviour = s.DoubleClickBehaviour;
    m_templateDir = s.TemplateDir;
    m_tempDir = s.TempDir;
    ApplyLanguage(s.Language);
}

void TFMain::WriteSettingsFile() {
    TAppSettings s;
    s.DoubleClickBehaviour = m_doubleClickBehaviour;
    s.TemplateDir = m_templateDir;
    s.TempDir = m_tempDir;
    WriteSettings(m_locations.SettingsFile, s);
}

// Any value other than 0 or 1 leaves no language chosen, and both menu checks cleared.
void TFMain::ApplyLanguage(int language) {
    m_language = TLanguage::Neither;
    m_window.CheckCommand(actEnglish, false);
    m_window.CheckCommand(actGerman, false);
    if (language == 0) EnglishCommand();
    else if (language == 1) GermanCommand();
}

void TFMain::EnglishCommand() {
    m_language = TLanguage::English;
    m_window.CheckCommand(actEnglish, true);
    m_window.CheckCommand(actGerman, false);
    // Each language choice is written to the settings file at once, including the one applied
    // while settings are read at start-up.
    WriteLanguage(m_locations.SettingsFile, 0);
}

void TFMain::GermanCommand() {
    m_language = TLanguage::German;
    m_window.CheckCommand(actGerman, true);
    m_window.CheckCommand(actEnglish, false);
    WriteLanguage(m_locations.SettingsFile, 1);
}

void TFMain::PrepareDirectories() {
    // Failures are not reported here: the commands that need a directory report their own.
    if (m_templateDir.empty()) m_templateDir = m_locations.DefaultTemplateDir;
    // Owner-only access is set only on a directory created here; a template directory that already
    // exists is left as it is.
    if (!DirectoryExists(m_templateDir) && ForceDirectories(m_templateDir))
        SetOwnerOnlyDirectory(m_templateDir);  // templates hold passwords
    if (m_tempDir.empty()) m_tempDir = m_locations.DefaultTempDir;
    if (!DirectoryExists(m_tempDir)) ForceDirectories(m_tempDir);
    // The program works in a directory of its own, so that the removal at exit cannot reach anything
    // else that the configured temporary directory holds.
    if (m_privateTempDir.empty() && DirectoryExists(m_tempDir)) m_privateTempDir = CreatePrivateTempDir(m_tempDir);
}

// Lists the template directory's files ending in ".tpl" and shows their names without that ending.
// The match is on the last dot and is case-sensitive: "a.tpl" gives "a", while "a.TPL" and
// "a.tpl.bak" are left out. The template commands are enabled only when at least one name was
// found.
void TFMain::LoadTemplateList() {
    m_templateNames.clear();
    const uint32_t all = faReadOnly | faHidden | faSysFile | faVolumeID | faArchive;
    for (const auto& entry : ListDirectory(m_templateDir, all)) {
        if (entry.Attr & faDirectory) continue;
        const auto dot = entry.Name.rfind('.');
        if (dot == std::string::npos || entry.Name.compare(dot, std::string::npos, ".tpl") != 0) continue;
        m_templateNames.push_back(entry.Name.substr(0, dot));
    }
    m_window.SetTemplateNames(m_templateNames);
    const bool any = !m_templateNames.empty();
    for (TAppCommand c : {actEditTemplate, actDeleteTemplate, actExecuteTemplate}) Enable(c, any);
    m_window.UpdateToolbar();
}

void TFMain::AssociateFileType() {
    if (WriteFileAssociation(m_env.DataHome, m_env.ProgramPath)) m_window.FileAssociationsChanged(m_env.DataHome);
}

void TFMain::Shown() {
    // Only the first call acts, so a window shown again does not reopen the argument.
    if (m_shownOnce) return;
    m_shownOnce = true;
    const std::optional<TRunningScope> turn = TakeTurn();
    if (!turn) return;  // a command got there first: the argument is not opened over it
    // Only the first argument is used, and only when it names an existing file.
    if (!m_env.Arguments.empty() && FileExists(m_env.Arguments[0])) OpenArchiveFile(m_env.Arguments[0]);
}

void TFMain::OptionsCommand() {
    TSettingsData data;
    // A language of neither kind goes to the dialog as -1. A returned index other than 0 or 1
    // leaves the language unchanged.
    data.LanguageIndex = m_language == TLanguage::English ? 0 : (m_language == TLanguage::German ? 1 : -1);
    data.DoubleClickIndex = m_doubleClickBehaviour;
    // The dialog shows the directories without a trailing delimiter; they are stored with one
    // again below.
    data.TemplateDir = ExcludeTrailingPathDelimiter(m_templateDir);
    data.TempDir = ExcludeTrailingPathDelimiter(m_tempDir);
    if (!m_window.ShowSettingsDialog(data)) return;
    if (data.LanguageIndex == 0) EnglishCommand();
    else if (data.LanguageIndex == 1) GermanCommand();
    m_doubleClickBehaviour = data.DoubleClickIndex;
    m_templateDir = IncludeTrailingPathDelimiter(data.TemplateDir);
    if (!DirectoryExists(m_templateDir)) ForceDirectories(m_templateDir);
    m_tempDir = IncludeTrailingPathDelimiter(data.TempDir);
    if (!DirectoryExists(m_tempDir)) ForceDirectories(m_tempDir);
    WriteSettingsFile();
    // The list is reloaded because the template directory may now be a different one.
    LoadTemplateList();
}

void TFMain::DialogHelp(int context) { m_window.OpenHelpFile(m_helpFile, context); }

void TFMain::ExitCommand() { m_window.CloseMainWindow(); }

void TFMain::Shutdown() {
    // Runs at most once, however many times closing reaches it.
    if (m_shutDown) return;
    m_shutDown = true;
    try {
        WriteSettingsFile();
        m_window.SaveWindowState(m_windowState);
        // The sort and view are set after the window's own state is taken, so these are the values
        // written.
        m_windowState.SortColumn = m_sort.Column;
        m_windowState.SortAscending = m_sort.Ascending;
        m_windowState.FlatView = m_rows.FlatView();
        WriteWindowState(m_locations.SettingsFile, m_windowState);
    } catch (const std::exception& e) {
        ShowException(e);
    }
    // The private temp directory is removed even when saving the settings failed, since this step
    // lies outside the try.
    RemoveDirectoryTree(m_privateTempDir);
    m_engine->CloseArchive();
}

}  // namespace sorvel
