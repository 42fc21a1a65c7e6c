// The desktop's applications for a file type, by the freedesktop.org rules: desktop entries under
// <data dir>/applications/ and the associations of the mimeapps.list files (defaults, added and removed
// ones), looked up in the XDG base directories; and the command line that starts one of them, or a
// command the user typed, on a file.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvel {

// Where to look, each directory with a trailing "/", in precedence order.
struct TXdgPlaces {
    std::string ConfigHome;
    std::vector<std::string> ConfigDirs;
    std::string DataHome;
    std::vector<std::string> DataDirs;
    std::vector<std::string> CurrentDesktops;  // lower case ("kde", "gnome")
};

struct TDesktopApp {
    std::string Id;    // the desktop file ID, "org.example.Editor.desktop"
    std::string Name;  // shown to the user
    std::string Exec;  // the command line with its field codes, escapes already resolved
    std::string Icon;
    std::string File;  // the desktop entry's file
    bool Terminal = false;
    std::vector<std::string> MimeTypes;
};

// The keys of a desktop entry's [Desktop Entry] group; nothing when the text has no application entry
// with a name and a command (other types, Hidden=true, a missing group).
std::optional<TDesktopApp> ParseDesktopEntry(const std::string& text);

// The applications that open files of these types (the file's type first, then the types it is a kind
// of), best first: the default ones, then the added associations, then the entries that name the type
// themselves, each application once; removed associations are left out, and so are entries whose TryExec
// program is missing (programExists answers for a name or path).
std::vector<TDesktopApp> ApplicationsFor(const TXdgPlaces& places, const std::vector<std::string>& mimeTypes,
                                         const std::function<bool(const std::string&)>& programExists);

// The arguments that start the application on the file (a local path): the field codes of Exec replaced
// (%f %F %u %U by the path, %i by the icon, %c by the name, %k by the entry's file, %% by "%"), and the
// path added at the end when Exec has no code for it. Nothing when Exec cannot be split (a quote left open).
std::optional<std::vector<std::string>> CommandForFile(const TDesktopApp& app, const std::string& file);
// A command the user typed ("editor --new", quotes and backslashes as a shell takes them, no shell
// run): %f stands for the file; without it the file is added at the end.
std::optional<std::vector<std::string>> TypedCommandForFile(const std::string& command, const std::string& file);

}  // namespace sorvel
