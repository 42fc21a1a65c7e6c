// Where the program keeps its settings file and its directories, and the settings file itself: section
// "Options" with "Language", "DoubleClickBehaviour", "TemplateDir" and "TempDir".
#pragma once
#include <string>
#include <vector>

namespace sorvel {

// What the program learns about its surroundings at start; tests build their own.
struct TAppEnvironment {
    std::string ProgramPath;    // the program file's full path
    std::string ProgramDir;     // its directory, with a trailing "/"
    std::string ConfigHome;     // the XDG base directories, each with a trailing "/"
    std::string DataHome;
    std::string CacheHome;
    std::string SystemTempDir;  // the platform's temporary path, with a trailing "/"
    // Where the desktop's applications and their associations are looked up (XDG_DATA_DIRS,
    // XDG_CONFIG_DIRS, each with a trailing "/"), and the desktop's names (XDG_CURRENT_DESKTOP, lower case).
    std::vector<std::string> DataDirs;
    std::vector<std::string> ConfigDirs;
    std::vector<std::string> CurrentDesktops;
    std::vector<std::string> Arguments;  // command-line arguments after the program name

    // The running process's values; programPath "" means /proc/self/exe.
    static TAppEnvironment FromProcess(const std::vector<std::string>& arguments);
};

// A "sorvel.ini" beside the program marks a portable install that keeps everything beside the program;
// otherwise the program directory belongs to the system and the XDG directories are used.
struct TAppLocations {
    bool Portable = false;
    std::string SettingsFile;
    std::string DefaultTemplateDir;  // with a trailing "/"
    std::string DefaultTempDir;      // with a trailing "/"

    static TAppLocations For(const TAppEnvironment& env);
};

inline constexpr const char* SettingsSection = "Options";

struct TAppSettings {
    int Language = 0;              // 0 English, 1 German, any other value neither
    int DoubleClickBehaviour = 1;  // 0 none, 1 Execute File, 2 Extract File
    std::string TemplateDir;       // "" means the default
    std::string TempDir;           // "" means the default
};

// Missing file or keys give the defaults above.
TAppSettings ReadSettings(const std::string& settingsFile);
// Writes "DoubleClickBehaviour", "TemplateDir" and "TempDir"; other keys stay. Throws on a write failure.
void WriteSettings(const std::string& settingsFile, const TAppSettings& settings);
// Writes "Language" alone.
void WriteLanguage(const std::string& settingsFile, int language);

}  // namespace sorvel
