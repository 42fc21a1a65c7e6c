// Settings are read once at start-up and written back key by key, so a file edited by hand keeps its
// other lines.
#include "app/AppSettings.h"

#include "app/IniFile.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SettingsPaths.h"
#include "platform/TempFiles.h"

namespace sorvel {

// ProgramDir gets a trailing separator so that file names can be appended to it directly. When the
// program file cannot be found, ProgramPath falls back to a name inside that directory.
TAppEnvironment TAppEnvironment::FromProcess(const std::vector<std::string>& arguments) {
    TAppEnvironment env;
    env.ProgramDir = IncludeTrailingPathDelimiter(ProgramDirectory());
    const std::string exe = ProgramFile();
    env.ProgramPath = exe.empty() ? env.ProgramDir + "sorvel" : exe;
    env.ConfigHome = sorvel::ConfigHome();
    env.DataHome = sorvel::DataHome();
    env.CacheHome = sorvel::CacheHome();
    env.SystemTempDir = IncludeTrailingPathDelimiter(sorvel::SystemTempDir());
    env.DataDirs = sorvel::DataDirs();
    env.ConfigDirs = sorvel::ConfigDirs();
    env.CurrentDesktops = sorvel::CurrentDesktops();
    env.Arguments = arguments;
    return env;
}

TAppLocations TAppLocations::For(const TAppEnvironment& env) {
    TAppLocations loc;
    // An empty ProgramDir never counts as portable. Without this guard the check would look for a
    // bare "sorvel.ini" relative to the current directory.
    loc.Portable = !env.ProgramDir.empty() && FileExists(env.ProgramDir + "sorvel.ini");
    if (loc.Portable) {
        loc.SettingsFile = env.ProgramDir + "sorvel.ini";
        loc.DefaultTemplateDir = env.ProgramDir + "Templates/";
        loc.DefaultTempDir = env.ProgramDir + "Temp/";
    } else {
        loc.SettingsFile = env.ConfigHome + "sorvel/sorvel.ini";
        loc.DefaultTemplateDir = env.DataHome + "sorvel/Templates/";
        loc.DefaultTempDir = env.CacheHome + "sorvel/Temp/";
    }
    return loc;
}

// Each key is read with the same default as the matching TAppSettings member, so a missing file or
// key yields exactly the struct's defaults.
TAppSettings ReadSettings(const std::string& settingsFile) {
    const TIniFile ini(settingsFile);
    TAppSettings s;
    s.Language = ini.ReadInteger(SettingsSection, "Language", 0);
    s.DoubleClickBehaviour = ini.ReadInteger(SettingsSection, "DoubleClickBehaviour", 1);
    s.TemplateDir = ini.ReadString(SettingsSection, "TemplateDir", "");
    s.TempDir = ini.ReadString(SettingsSection, "TempDir", "");
    return s;
}

// Language is left out here and is written alone by WriteLanguage. Only these three keys are set
// before Save, so the other keys already in the file keep their values.
void WriteSettings(const std::string& settingsFile, const TAppSettings& settings) {
    TIniFile ini(settingsFile);
    ini.WriteInteger(SettingsSection, "DoubleClickBehaviour", settings.DoubleClickBehaviour);
    ini.WriteString(SettingsSection, "TemplateDir", settings.TemplateDir);
    ini.WriteString(SettingsSection, "TempDir", settings.TempDir);
    ini.Save();
}

// The file is opened anew for this one key, so whatever WriteSettings stored before is kept.
void WriteLanguage(const std::string& settingsFile, int language) {
    TIniFile ini(settingsFile);
    ini.WriteInteger(SettingsSection, "Language", language);
    ini.Save();
}

}  // namespace sorvel
