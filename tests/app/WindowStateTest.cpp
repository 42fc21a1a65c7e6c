// The window's remembered state: its own section of the settings file, read back as written, the
// options untouched, and the recent-archives list.
#include "app/WindowState.h"

#include <gtest/gtest.h>

#include <fstream>

#include "FMainFixture.h"
#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "platform/TestDir.h"

namespace sorvel {
namespace {

// The settings file already holds an [Options] section before the window state is written, so this
// test checks two things: that every window field comes back as written, and that writing the
// window section leaves those four options readable.
TEST(WindowState, WrittenAndReadBackInItsOwnSection) {
    test::TTestDir dir;
    const std::string file = dir.Path() + "/sorvel.ini";
    // The temporary ofstream is flushed and closed at the end of this statement, so the options
    // are on disk before WriteWindowState opens the same file.
    std::ofstream(file) << "[Options]\nLanguage=1\nDoubleClickBehaviour=2\nTemplateDir=/t/\nTempDir=/x/\n";
    TWindowState s;
    s.X = 10;
    // A negative coordinate is used so the round trip is checked for signed values, not only for
    // positive sizes.
    s.Y = -20;
    s.Width = 900;
    s.Height = 600;
    s.Maximized = true;
    // The whole vector is compared below, so both the count of six widths and their order must
    // survive the file.
    s.ColumnWidths = {200, 60, 130, 90, 90, 70};
    s.SortColumn = 3;
    s.SortAscending = false;
    s.OpenFolder = "/home/u/Archive";
    s.AddFolder = "/home/u/B\xc3\xbc" "cher";
    s.RecentArchives = {"/a/one.kvx", "/b/two.kvx"};
    WriteWindowState(file, s);
    const TWindowState r = ReadWindowState(file);
    EXPECT_EQ(r.X, 10);
    EXPECT_EQ(r.Y, -20);
    EXPECT_EQ(r.Width, 900);
    EXPECT_EQ(r.Height, 600);
    EXPECT_TRUE(r.Maximized);
    EXPECT_EQ(r.ColumnWidths, s.ColumnWidths);
    EXPECT_EQ(r.SortColumn, 3);
    EXPECT_FALSE(r.SortAscending);
    EXPECT_EQ(r.OpenFolder, s.OpenFolder);
    EXPECT_EQ(r.AddFolder, s.AddFolder);
    EXPECT_EQ(r.RecentArchives, s.RecentArchives);
    // Read back through the settings reader, not the window reader, to show that the [Options]
    // values are unchanged after the window section was added.
    const TAppSettings options = ReadSettings(file);
    EXPECT_EQ(options.Language, 1);
    EXPECT_EQ(options.DoubleClickBehaviour, 2);
    EXPECT_EQ(options.TemplateDir, "/t/");
    EXPECT_EQ(options.TempDir, "/x/");
}

TEST(WindowState, NonsenseGivesTheDefaults) {
    test::TTestDir dir;
    const std::string file = dir.Path() + "/sorvel.ini";
    // Each line is invalid in a different way: a negative width, and a column list with a word
    // among numbers.
    std::ofstream(file) << "[Window]\nWidth=-5\nHeight=300\nColumnWidths=12,abc,4\n";
    const TWindowState r = ReadWindowState(file);
    // Height=300 is valid on its own, yet 0 is expected: the size is accepted only as a pair, so
    // the bad width discards both values.
    EXPECT_EQ(r.Width, 0);
    EXPECT_EQ(r.Height, 0);
    // One entry that is not a number drops the whole list, not just that entry; 12 and 4 are not
    // kept.
    EXPECT_TRUE(r.ColumnWidths.empty());
    // A settings file that does not exist is not an error; reading it gives the defaults, here an
    // empty recent list.
    EXPECT_TRUE(ReadWindowState(dir.Path() + "/missing.ini").RecentArchives.empty());
}

TEST(WindowState, RecentArchivesNewestFirstOnceAndAtMostEight) {
    std::vector<std::string> recent;
    // Ten distinct paths, /a/0.kvx to /a/9.kvx, are remembered in order; only the newest fit under
    // the cap, and the last one added comes first.
    for (int i = 0; i < 10; ++i) RememberRecentArchive(recent, "/a/" + std::to_string(i) + ".kvx");
    ASSERT_EQ(recent.size(), size_t(kMaxRecentArchives));
    EXPECT_EQ(recent.front(), "/a/9.kvx");
    // /a/5.kvx is already in the list, so remembering it again moves it to the front instead of
    // adding a second copy, and the size stays at the cap.
    RememberRecentArchive(recent, "/a/5.kvx");
    EXPECT_EQ(recent.front(), "/a/5.kvx");
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "/a/5.kvx"), 1);
    EXPECT_EQ(recent.size(), size_t(kMaxRecentArchives));
}

TEST_F(FMainTest, SortAndRecentArchivesSurviveARestart) {
    Start();
    // Two clicks on the same header are needed to end on a descending sort by size.
    main->HeaderClicked(colSize);
    main->HeaderClicked(colSize);  // descending
    // Shutdown is what writes the state to the settings file; the checks below read what it saved.
    main->Shutdown();
    const TWindowState saved = ReadWindowState(main->SettingsFileName());
    EXPECT_EQ(saved.SortColumn, int(colSize));
    EXPECT_FALSE(saved.SortAscending);
    EXPECT_EQ(saved.Width, 640);  // what the window layer reported
    // The widths {1, 2, 3} are the ones the fake window layer reported, saved as given.
    EXPECT_EQ(saved.ColumnWidths, (std::vector<int>{1, 2, 3}));

    // The recent list is planted by writing the file directly, with a path that does not exist.
    // The restart then has to load this entry, and opening it has to fail.
    TWindowState withRecent = saved;
    withRecent.RecentArchives = {"/gone/old.kvx"};
    WriteWindowState(main->SettingsFileName(), withRecent);
    // A fresh fake window ensures that what is checked next comes only from the second Start, with
    // nothing left over from the first.
    window = test::TFakeWindow();
    Start();
    EXPECT_EQ(main->Sort().Column, int(colSize));
    EXPECT_FALSE(main->Sort().Ascending);
    EXPECT_EQ(window.RestoredState.Width, 640);
    EXPECT_EQ(window.Recent, (std::vector<std::string>{"/gone/old.kvx"}));
    EXPECT_EQ(window.Caption, "SORVEL Halvana Secure Archive 1.1");
    // Opening the vanished entry reports exactly one error in plain words. It also drops the entry
    // from the list the window shows.
    main->OpenRecentArchive(0);
    ASSERT_EQ(window.Errors.size(), 1u);
    EXPECT_EQ(window.Errors[0], "The archive /gone/old.kvx no longer exists.");
    EXPECT_TRUE(window.Recent.empty());
}

}  // namespace
}  // namespace sorvel
