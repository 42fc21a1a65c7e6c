/*
 * Checks the INI reader and writer and the settings built on them against real files in a test
 * directory. TIniFile looks values up by section and key, falling back to the caller's default,
 * and Save writes the lines back with only the changed ones altered. The settings functions share
 * one file, and TAppLocations::For picks where that file and the default folders live.
 */
#include "app/AppSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/IniFile.h"
#include "platform/TestDir.h"

namespace sorvel {
namespace {

// Returns the whole file as one string so the tests can compare exact bytes, line ends included.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(IniFile, ReadsKeysOfTheirSectionWithDefaults) {
    test::TTestDir dir;
    // The text mixes a comment, a CRLF line end, the same key in another section, a lower-case
    // section name and spaces around a key and its value.
    const std::string file = dir.Write("a.ini",
                                       "; note\r\n[Other]\nLanguage=5\n\n[options]\n Language = 1 \nTempDir=/t/\n"
                                       "DoubleClickBehaviour=x\n");
    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("Options", "language", 0), 1);  // names without regard to case
    EXPECT_EQ(ini.ReadString("Options", "TempDir", "?"), "/t/");
    EXPECT_EQ(ini.ReadInteger("Options", "DoubleClickBehaviour", 1), 1);  // not a number
    EXPECT_EQ(ini.ReadString("Options", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("Missing", "Language", 7), 7);
    // A file that does not exist gives every default.
    EXPECT_EQ(TIniFile(dir / "none.ini").ReadInteger("Options", "Language", 3), 3);
}

TEST(IniFile, WritingChangesOnlyItsLine) {
    test::TTestDir dir;
    const std::string file = dir.Write("a.ini", "; keep me\n[Options]\nLanguage=1\n\n[Other]\nX=1\n");
    TIniFile ini(file);
    ini.WriteInteger("Options", "Language", 0);
    ini.WriteString("Options", "TempDir", "/tmp/x/");
    ini.WriteString("New", "Key", "v");
    ini.Save();
    // The new key joins the end of its section, before the blank line, and the new section is
    // added last.
    EXPECT_EQ(ReadFile(file), "; keep me\n[Options]\nLanguage=0\nTempDir=/tmp/x/\n\n[Other]\nX=1\n\n[New]\nKey=v\n");
    // Write("f") makes a plain file, so nothing can be saved below it and Save throws.
    EXPECT_THROW(TIniFile(dir.Write("f") + "/sub.ini").Save(), std::runtime_error);
}

TEST(AppSettings, DefaultsAndRoundTrip) {
    test::TTestDir dir;
    // The cfg folder does not exist yet, and reading still gives the defaults.
    const std::string file = dir / "cfg/sorvel.ini";
    const TAppSettings d = ReadSettings(file);
    EXPECT_EQ(d.Language, 0);
    EXPECT_EQ(d.DoubleClickBehaviour, 1);
    EXPECT_EQ(d.TemplateDir, "");
    EXPECT_EQ(d.TempDir, "");

    WriteLanguage(file, 1);
    TAppSettings s;
    s.Language = 0;  // not written by the settings writer
    s.DoubleClickBehaviour = 2;
    s.TemplateDir = "/t/";
    s.TempDir = "/tmp/s/";
    WriteSettings(file, s);
    // Language keeps the 1 from WriteLanguage, and the other keys follow it in this order.
    EXPECT_EQ(ReadFile(file), "[Options]\nLanguage=1\nDoubleClickBehaviour=2\nTemplateDir=/t/\nTempDir=/tmp/s/\n");
    const TAppSettings r = ReadSettings(file);
    EXPECT_EQ(r.Language, 1);
    EXPECT_EQ(r.DoubleClickBehaviour, 2);
    EXPECT_EQ(r.TemplateDir, "/t/");
    EXPECT_EQ(r.TempDir, "/tmp/s/");
}

TEST(AppSettings, PortableInstallKeepsEverythingBesideTheProgram) {
    test::TTestDir dir;
    TAppEnvironment env;
    env.ProgramDir = dir.Path() + "/bin/";
    env.ConfigHome = "/c/";
    env.DataHome = "/d/";
    env.CacheHome = "/k/";
    TAppLocations loc = TAppLocations::For(env);
    EXPECT_FALSE(loc.Portable);
    EXPECT_EQ(loc.SettingsFile, "/c/sorvel/sorvel.ini");
    EXPECT_EQ(loc.DefaultTemplateDir, "/d/sorvel/Templates/");
    EXPECT_EQ(loc.DefaultTempDir, "/k/sorvel/Temp/");

    // A sorvel.ini beside the program makes the install portable.
    std::filesystem::create_directories(dir / "bin");
    dir.Write("bin/sorvel.ini");
    loc = TAppLocations::For(env);
    EXPECT_TRUE(loc.Portable);
    EXPECT_EQ(loc.SettingsFile, env.ProgramDir + "sorvel.ini");
    EXPECT_EQ(loc.DefaultTemplateDir, env.ProgramDir + "Templates/");
    EXPECT_EQ(loc.DefaultTempDir, env.ProgramDir + "Temp/");
}

}  // namespace
}  // namespace sorvel
