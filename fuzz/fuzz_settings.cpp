// The settings file as anyone may have edited it: read, a key changed and written back through the INI
// reader and writer, and read again with the same result for every key that was not changed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "fuzz/FuzzFile.h"

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const std::string path = sorvel::fuzz::WriteScratch(data, size, ".ini");
    const TAppSettings before = ReadSettings(path);
    TIniFile ini(path);
    const std::string other = ini.ReadString("Other", "Key", "");
    ini.ReadInteger(SettingsSection, "Language", 0);
    ini.WriteString(SettingsSection, "TempDir", "/tmp/x");
    try {
        ini.Save();
    } catch (const std::runtime_error&) {
        return 0;
    }
    const TAppSettings after = ReadSettings(path);
    if (after.Language != before.Language || after.DoubleClickBehaviour != before.DoubleClickBehaviour ||
        after.TemplateDir != before.TemplateDir || after.TempDir != "/tmp/x")
        __builtin_trap();
    if (TIniFile(path).ReadString("Other", "Key", "") != other) __builtin_trap();
    return 0;
}
