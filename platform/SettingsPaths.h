// Where settings, data and caches live: the XDG base directories and the program's own directory.
// Every result ends with a separator.
#pragma once
#include <string>
#include <vector>

namespace sorvel {

// $XDG_CONFIG_HOME, else $HOME/.config (an unset or relative variable counts as absent).
std::string ConfigHome();
// $XDG_DATA_HOME, else $HOME/.local/share.
std::string DataHome();
// $XDG_CACHE_HOME, else $HOME/.cache.
std::string CacheHome();
// $XDG_DATA_DIRS, else /usr/local/share/ and /usr/share/; $XDG_CONFIG_DIRS, else /etc/xdg/ (relative
// entries are left out).
std::vector<std::string> DataDirs();
std::vector<std::string> ConfigDirs();
// The names in $XDG_CURRENT_DESKTOP ("KDE", "GNOME"), lower case, in order.
std::vector<std::string> CurrentDesktops();
// $HOME, else the home directory of the user's account entry, else the system's temporary directory.
std::string HomeDirectory();
// The directory of the running program's file (from /proc/self/exe); "" when it cannot be found.
std::string ProgramDirectory();
// The running program's own file, "" when it cannot be told.
std::string ProgramFile();

}  // namespace sorvel
