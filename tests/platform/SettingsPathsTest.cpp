/*
 * Checks that the settings directories follow the XDG variables and fall back to paths under HOME,
 * and that the program directory is the one holding the test binary. TScopedEnv saves each
 * variable before a test changes it, so the process environment is left as it was found.
 */
#include "platform/SettingsPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Files.h"
#include "platform/Paths.h"

using namespace sorvel;

namespace {
// Sets or clears environment variables for one test and restores them.
class TScopedEnv {
public:
    // Each call pushes one record, even for a name already saved, and a null value unsets the
    // variable instead of setting it.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        m_saved.push_back({name, old != nullptr, old ? old : ""});
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~TScopedEnv() {
        // Restoring in reverse makes the earliest record of a name win. Example: XDG_CONFIG_HOME
        // set to "/cfg" and later to "" gets its pre-test state last.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->had) ::setenv(it->name.c_str(), it->value.c_str(), 1);
            else ::unsetenv(it->name.c_str());
        }
    }
private:
    struct Saved { std::string name; bool had; std::string value; };
    std::vector<Saved> m_saved;
};
}  // namespace

TEST(SettingsPaths, XdgVariablesWithTheirDefaults) {
    TScopedEnv env;
    env.Set("HOME", "/home/someone");
    env.Set("XDG_CONFIG_HOME", "/cfg");
    env.Set("XDG_DATA_HOME", nullptr);
    // An unset variable and a relative one both fall back to a directory under HOME, and every
    // result ends in a separator.
    env.Set("XDG_CACHE_HOME", "relative/cache");  // not absolute: ignored
    EXPECT_EQ(ConfigHome(), "/cfg/");
    EXPECT_EQ(DataHome(), "/home/someone/.local/share/");
    EXPECT_EQ(CacheHome(), "/home/someone/.cache/");
    // An empty value counts as unset.
    env.Set("XDG_CONFIG_HOME", "");
    EXPECT_EQ(ConfigHome(), "/home/someone/.config/");
}

TEST(SettingsPaths, ProgramDirectoryHoldsThisProgram) {
    std::string dir = ProgramDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), PathDelim);
    EXPECT_TRUE(DirectoryExists(dir));
    // Only holds when the test binary keeps this name.
    EXPECT_TRUE(FileExists(dir + "sorvel_test_platform"));
}
