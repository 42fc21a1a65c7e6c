// The main window's commands: identifiers, captions with their access keys, shortcuts, toolbar tips,
// and the set of enabled commands that stands for the window's state.
#pragma once
#include <array>
#include <string>

namespace sorvel {

enum TAppCommand {
    actNewArchive, actOpenArchive, actCloseArchive, actAddSingleFile, actAddMultipleFiles, actDeleteFiles,
    actExtractFiles, actExit, actNewTemplate, actEditTemplate, actDeleteTemplate, actExecuteTemplate,
    actOptions, actHelp, actAbout, actSupport, actEnglish, actGerman, actExecuteFiles, actTestArchive, actConvertArchive,
    actOpenWith, actProperties, actExtractHere, actExtractToFolder, kAppCommandCount
};

struct TCommandInfo {
    const char* Name;      // the identifier, "actNewArchive"
    const char* Caption;   // with "&" before the access key; "" for commands without a menu entry
    const char* Shortcut;  // "Ctrl+N", "" for none
    const char* Hint;      // the toolbar tooltip, "" for none
};
const TCommandInfo& CommandInfo(TAppCommand command);

// The main window's menus: each entry a command, kAppCommandCount for a separator line.
struct TMenuInfo {
    const char* Caption;
    std::array<TAppCommand, 17> Entries;
    int Count;
};
const std::array<TMenuInfo, 4>& MainMenus();

// The enabled state of every command; all enabled at first.
class TCommandStates {
public:
    TCommandStates() { m_enabled.fill(true); }
    bool Enabled(TAppCommand c) const { return m_enabled[size_t(c)]; }
    void SetEnabled(TAppCommand c, bool on) { m_enabled[size_t(c)] = on; }

private:
    std::array<bool, kAppCommandCount> m_enabled{};
};

}  // namespace sorvel

namespace sorvel {

// Toolbar slots from left to right: a command, or one of these.
inline constexpr int kToolbarSeparator = -1;
inline constexpr int kToolbarTemplateList = -2;  // the template drop-down list, 160 pixels wide
const std::array<int, 19>& ToolbarSlots();

}  // namespace sorvel
