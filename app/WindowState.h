// What the main window remembers between runs: its place and size, the column widths, the sort, the last
// folders of the file dialogs and the recently opened archives. It has a section of its own in the
// settings file, so that the "Options" keys stay exactly as they are.
#pragma once
#include <string>
#include <vector>

namespace sorvel {

inline constexpr const char* WindowSection = "Window";
inline constexpr int kMaxRecentArchives = 8;

struct TWindowState {
    int X = 0;
    int Y = 0;
    int Width = 0;  // 0: nothing remembered, the window keeps its first size and place
    int Height = 0;
    bool Maximized = false;
    std::vector<int> ColumnWidths;
    int SortColumn = 0;
    bool SortAscending = true;
    std::string OpenFolder;     // Open Archive
    std::string AddFolder;      // Add File(s)
    std::vector<std::string> RecentArchives;  // newest first
    // The Extract dialog's last choices: the overwrite mode's index ("Prompt") and "Use folder names".
    int ExtractOverwriteMode = 4;
    bool ExtractFolderNames = true;
    // The contents list shows every item at once instead of one folder at a time.
    bool FlatView = false;
};

// Missing file or keys give the defaults above; nonsense values are dropped.
TWindowState ReadWindowState(const std::string& settingsFile);
// Rewrites the section; other sections stay. Throws on a write failure.
void WriteWindowState(const std::string& settingsFile, const TWindowState& state);
// Puts fileName first in the list (once), keeping at most kMaxRecentArchives names.
void RememberRecentArchive(std::vector<std::string>& recent, const std::string& fileName);

}  // namespace sorvel
