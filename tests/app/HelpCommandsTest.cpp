// Help, About and Support against the scripted window layer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "FMainFixture.h"
#include "app/AboutInfo.h"

namespace sorvel {
namespace {

// Adds a way to set the Language option in the settings file; these tests call it before Start.
class HelpCommandsTest : public FMainTest {
protected:
    // Writes a fresh settings file holding only the Options section, replacing any earlier one.
    void Language(const std::string& value) {
        fs::create_directories(env.ConfigHome + "sorvel");
        std::ofstream(env.ConfigHome + "sorvel/sorvel.ini") << "[Options]\nLanguage=" << value << "\n";
    }
};

// With language 1, dialog help still opens the English file at its own context number. Once the
// help command has opened the German file at topic 10, later dialog help uses the German file too.
TEST_F(HelpCommandsTest, GermanDialogsUseTheEnglishFileUntilHelpRan) {
    Language("1");
    Start();
    main->DialogHelp(1000);
    main->Run(actHelp);
    main->DialogHelp(1060);
    const std::string bin = env.ProgramDir;
    EXPECT_TRUE(window.Logged("help:" + bin + "sorvel_en.hlp#1000"));
    EXPECT_TRUE(window.Logged("help:" + bin + "sorvel_de.hlp#10"));
    EXPECT_TRUE(window.Logged("help:" + bin + "sorvel_de.hlp#1060"));
}

TEST_F(HelpCommandsTest, NeitherLanguageOpensTheEnglishFile) {
    // A language value that is neither English nor German falls back to the English file.
    Language("7");
    Start();
    main->Run(actHelp);
    EXPECT_TRUE(window.Logged("help:" + env.ProgramDir + "sorvel_en.hlp#10"));
}

TEST_F(HelpCommandsTest, AboutAndSupport) {
    Start();
    // Gives the program file content so that a build date can be read from it.
    std::ofstream(env.ProgramPath) << "program";
    main->Run(actAbout);
    EXPECT_EQ(window.About.ProductName, "SORVEL Halvana Secure Archive");
    EXPECT_EQ(window.About.Version, "1.1.0.0");
    EXPECT_FALSE(window.About.BuildDate.empty());
    EXPECT_NE(window.About.WebAddress.find(".example"), std::string::npos);
    main->Run(actSupport);
    ASSERT_FALSE(window.Log.empty());
    // rfind at position 0 checks that the last logged line starts with this text.
    EXPECT_EQ(window.Log.back().rfind("info:Please report any bugs or suggestions to:\r\n", 0), 0u);
}

TEST(AboutInfo, BuildDateInTheShortDateFormat) {
    test::TTestDir dir;
    const std::string file = dir / "p";
    std::ofstream(file) << "x";
    const std::time_t t = 1700000000;  // 2023-11-14 or -15, by time zone
    struct timespec times[2] = {{t, 0}, {t, 0}};
    // Sets both access and modification times to t. Only year and month are formatted, so the time
    // zone does not change the result.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    TLocaleFormat locale;
    locale.ShortDateFormat = "yyyy-MM";
    EXPECT_EQ(BuildDateText(file, locale), "2023-11");
    // A file that cannot be found gives an empty date rather than an error.
    EXPECT_EQ(BuildDateText(dir / "missing", locale), "");
}

}  // namespace
}  // namespace sorvel
