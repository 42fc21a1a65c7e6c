/*
 * Reads and writes TWindowState in the settings file's Window section through TIniFile. Each key
 * is read with a default, so a missing file or key leaves the struct's defaults. Column widths
 * travel as one comma-separated string, the overwrite mode by its name, and recent archives as the
 * keys Recent1 to Recent8, newest first.
 */
#include "app/WindowState.h"

#include <algorithm>
#include <sstream>

#include "app/IniFile.h"
#include "app/dialogs/FilesDialogs.h"

namespace sorvel {
namespace {

// Any part that stoi cannot read, or that lies outside 0..100000, drops the whole list, so
// "80,x,200" gives no widths. An empty text gives none either.
std::vector<int> ParseWidths(const std::string& text) {
    std::vector<int> widths;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        try {
            const int w = std::stoi(part);
            if (w < 0 || w > 100000) return {};
            widths.push_back(w);
        } catch (const std::exception&) {
            return {};
        }
    }
    return widths;
}

std::string JoinWidths(const std::vector<int>& widths) {
    std::string text;
    for (size_t i = 0; i < widths.size(); ++i) text += (i ? "," : "") + std::to_string(widths[i]);
    return text;
}

}  // namespace

TWindowState ReadWindowState(const std::string& settingsFile) {
    const TIniFile ini(settingsFile);
    TWindowState s;
    s.X = ini.ReadInteger(WindowSection, "Left", 0);
    s.Y = ini.ReadInteger(WindowSection, "Top", 0);
    s.Width = std::max(0, ini.ReadInteger(WindowSection, "Width", 0));
    s.Height = std::max(0, ini.ReadInteger(WindowSection, "Height", 0));
    // Negative sizes become 0, and a size is kept only as a pair: Width 800 with Height 0 counts
    // as nothing remembered.
    if (s.Width == 0 || s.Height == 0) s.Width = s.Height = 0;
    s.Maximized = ini.ReadInteger(WindowSection, "Maximized", 0) != 0;
    s.ColumnWidths = ParseWidths(ini.ReadString(WindowSection, "ColumnWidths", ""));
    s.SortColumn = ini.ReadInteger(WindowSection, "SortColumn", 0);
    s.SortAscending = ini.ReadInteger(WindowSection, "SortAscending", 1) != 0;
    s.OpenFolder = ini.ReadString(WindowSection, "OpenFolder", "");
    s.AddFolder = ini.ReadString(WindowSection, "AddFolder", "");
    const std::vector<std::string>& modes = OverwriteModeNames();
    // The fallback is the name of the default index 4, so a missing key or an unknown name keeps
    // the default. OverwriteModeNames must therefore hold at least five names.
    const std::string mode = ini.ReadString(WindowSection, "ExtractOverwriteMode", modes[size_t(s.ExtractOverwriteMode)]);
    if (const auto it = std::find(modes.begin(), modes.end(), mode); it != modes.end())
        s.ExtractOverwriteMode = int(it - modes.begin());
    s.ExtractFolderNames = ini.ReadInteger(WindowSection, "ExtractUseFolderNames", 1) != 0;
    s.FlatView = ini.ReadInteger(WindowSection, "FlatView", 0) != 0;
    // Empty keys are skipped, so gaps close up: with Recent1 and Recent3 set, the list has two
    // names.
    for (int i = 1; i <= kMaxRecentArchives; ++i) {
        const std::string name = ini.ReadString(WindowSection, "Recent" + std::to_string(i), "");
        if (!name.empty()) s.RecentArchives.push_back(name);
    }
    return s;
}

void WriteWindowState(const std::string& settingsFile, const TWindowState& s) {
    TIniFile ini(settingsFile);
    // Place and size are written only as a valid pair; otherwise the stored keys stay as they
    // were.
    if (s.Width > 0 && s.Height > 0) {
        ini.WriteInteger(WindowSection, "Left", s.X);
        ini.WriteInteger(WindowSection, "Top", s.Y);
        ini.WriteInteger(WindowSection, "Width", s.Width);
        ini.WriteInteger(WindowSection, "Height", s.Height);
    }
    ini.WriteInteger(WindowSection, "Maximized", s.Maximized ? 1 : 0);
    ini.WriteString(WindowSection, "ColumnWidths", JoinWidths(s.ColumnWidths));
    ini.WriteInteger(WindowSection, "SortColumn", s.SortColumn);
    ini.WriteInteger(WindowSection, "SortAscending", s.SortAscending ? 1 : 0);
    ini.WriteString(WindowSection, "OpenFolder", s.OpenFolder);
    ini.WriteString(WindowSection, "AddFolder", s.AddFolder);
    const std::vector<std::string>& modes = OverwriteModeNames();
    if (s.ExtractOverwriteMode >= 0 && size_t(s.ExtractOverwriteMode) < modes.size())
        ini.WriteString(WindowSection, "ExtractOverwriteMode", modes[size_t(s.ExtractOverwriteMode)]);
    ini.WriteInteger(WindowSection, "ExtractUseFolderNames", s.ExtractFolderNames ? 1 : 0);
    ini.WriteInteger(WindowSection, "FlatView", s.FlatView ? 1 : 0);
    // All eight slots are written, with blanks past the list's end, so names dropped since the
    // last run do not come back.
    for (int i = 1; i <= kMaxRecentArchives; ++i) {
        const size_t at = size_t(i - 1);
        ini.WriteString(WindowSection, "Recent" + std::to_string(i), at < s.RecentArchives.size() ? s.RecentArchives[at] : "");
    }
    ini.Save();
}

void RememberRecentArchive(std::vector<std::string>& recent, const std::string& fileName) {
    // A name already present is removed before it goes to the front, so reopening an archive moves
    // it up. A ninth name pushes the oldest off.
    recent.erase(std::remove(recent.begin(), recent.end(), fileName), recent.end());
    recent.insert(recent.begin(), fileName);
    if (recent.size() > size_t(kMaxRecentArchives)) recent.resize(size_t(kMaxRecentArchives));
}

}  // namespace sorvel
