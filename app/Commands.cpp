// One table for all commands so that menu, toolbar and tests read the same captions and shortcuts.
#include "app/Commands.h"

namespace sorvel {

// Lookup is by position, so the rows must follow TAppCommand's order exactly. A row too many fails
// to compile, while a missing row leaves null pointers in the last entries.
const TCommandInfo& CommandInfo(TAppCommand command) {
    static const std::array<TCommandInfo, kAppCommandCount> table{{
        {"actNewArchive", "&New Archive", "Ctrl+N", "New Archive"},
        {"actOpenArchive", "&Open Archive", "Ctrl+O", "Open Archive"},
        {"actCloseArchive", "&Close Archive", "Ctrl+C", "Close Archive"},
        {"actAddSingleFile", "&Add File(s)", "Ctrl+A", "Add File(s)"},
        {"actAddMultipleFiles", "Add With &Wildcards", "Ctrl+W", "Add With Wildcards"},
        {"actDeleteFiles", "&Delete File(s)", "Del", "Delete File(s)"},
        {"actExtractFiles", "&Extract File(s)", "Ctrl+E", "Extract File(s)"},
        {"actExit", "E&xit", "Ctrl+Q", "Exit"},
        {"actNewTemplate", "&New Template", "Ctrl+Shift+N", "New Template"},
        {"actEditTemplate", "&Edit Template", "Ctrl+Shift+E", "Edit Template"},
        {"actDeleteTemplate", "&Delete Template", "Ctrl+Shift+D", ""},
        {"actExecuteTemplate", "E&xecute Template", "Ctrl+Shift+X", "Execute Template"},
        {"actOptions", "&Options...", "", ""},
        {"actHelp", "&Help...", "F1", ""},
        {"actAbout", "&About...", "", ""},
        {"actSupport", "&Support (bugs/suggestions)...", "", ""},
        {"actEnglish", "&English", "", ""},
        {"actGerman", "&German", "", ""},
        {"actExecuteFiles", "", "", ""},
        {"actTestArchive", "&Test Archive", "Ctrl+T", "Test Archive"},
        {"actConvertArchive", "Con&vert...", "", ""},
        {"actOpenWith", "Open &With...", "", ""},
        {"actProperties", "Archive &Properties...", "Alt+Return", ""},
        {"actExtractHere", "Extract &Here", "", ""},
        // Named after the open archive while one is open: "Extract to photos/".
        {"actExtractToFolder", "Ext&ract to Folder", "", ""},
    }};
    // command must be below kAppCommandCount; nothing checks this.
    return table[size_t(command)];
}

const std::array<TMenuInfo, 4>& MainMenus() {
    // kAppCommandCount is no command, so it serves as the separator marker inside Entries. Count
    // says how many entries are used, and the remaining slots of the 17 are value-initialized to
    // actNewArchive. The File menu fills all 17 slots, which is why Entries has that size.
    constexpr TAppCommand sep = kAppCommandCount;
    static const std::array<TMenuInfo, 4> menus{{
        {"&File",
         {actNewArchive, actOpenArchive, actCloseArchive, sep, actAddSingleFile, actAddMultipleFiles, actDeleteFiles,
          actExtractFiles, actExtractHere, actExtractToFolder, actTestArchive, actConvertArchive, sep, actOpenWith,
          actProperties, sep, actExit},
         17},
        {"&Template", {actNewTemplate, actEditTemplate, actDeleteTemplate, sep, actExecuteTemplate}, 5},
        {"&Settings", {actOptions}, 1},
        {"&Help", {actHelp, actAbout, actSupport}, 3},
    }};
    return menus;
}

}  // namespace sorvel

namespace sorvel {

// The slots mix TAppCommand values with the negative markers kToolbarSeparator and
// kToolbarTemplateList, which no command can equal because the enum starts at zero. The 19 slots
// hold 13 commands, 5 separators and the template list.
const std::array<int, 19>& ToolbarSlots() {
    static const std::array<int, 19> slots{
        actNewArchive,  actOpenArchive,      actCloseArchive, kToolbarSeparator,
        actAddSingleFile, actAddMultipleFiles, actDeleteFiles, actExtractFiles, actTestArchive,
        kToolbarSeparator, actExit,          kToolbarSeparator, kToolbarTemplateList,
        kToolbarSeparator, actNewTemplate,   actEditTemplate, actDeleteTemplate,
        kToolbarSeparator, actExecuteTemplate};
    return slots;
}

}  // namespace sorvel
