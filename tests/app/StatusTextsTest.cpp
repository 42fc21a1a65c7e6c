/*
 * Checks the texts in the status bar and window caption. These are the file count with singular
 * and plural, the caption with the open archive's file name, and progress messages. The progress
 * percentage is clamped to 0-100 and rounds halves to even.
 */
#include "app/StatusTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace sorvel {
namespace {

TEST(StatusTexts, FileCount) {
    EXPECT_EQ(FileCountText(0), "Archive is empty");
    EXPECT_EQ(FileCountText(1), "1 file in archive");
    EXPECT_EQ(FileCountText(2), "2 files in archive");
    EXPECT_EQ(FileCountText(12345), "12345 files in archive");
}

TEST(StatusTexts, FileCountWithFolders) {
    // Once folders are counted the wording becomes "files, folders", except that zero folders
    // keeps the plain file count text.
    const std::tuple<long long, long long, std::string> cases[] = {
        {7, 2, "7 files, 2 folders"}, {1, 1, "1 file, 1 folder"}, {0, 3, "0 files, 3 folders"}, {4, 0, "4 files in archive"}};
    for (const auto& [files, folders, text] : cases) EXPECT_EQ(FileCountText(files, folders), text);
}

TEST(StatusTexts, CaptionNamesTheOpenArchive) {
    EXPECT_EQ(MainWindowCaption(""), "SORVEL Halvana Secure Archive 1.1");
    // Only the file name after the last "/" goes into the caption, not its directory.
    EXPECT_EQ(MainWindowCaption("/home/u/photos.kvx"), "photos.kvx - SORVEL Halvana Secure Archive 1.1");
    EXPECT_EQ(MainWindowCaption("/home/u/Fotos \xc3\xbc" "ber.kvx"), "Fotos \xc3\xbc" "ber.kvx - SORVEL Halvana Secure Archive 1.1");
}

TEST(StatusTexts, ProgressNamesTheFileAndThePercentage) {
    EXPECT_EQ(ProgressStatusText("Adding...", "docs/a.txt", 42), "Adding... docs/a.txt 42%");
    // With no file name, the percentage follows the action text after a single blank.
    EXPECT_EQ(ProgressStatusText("Deleting...", "", 7), "Deleting... 7%");
}

TEST(StatusTexts, ProgressRoundsHalvesToEven) {
    // Halves go to the even neighbour, so 49.5 and 50.5 both give 50; values below 0 give 0, above
    // 100 give 100, and NaN gives 0.
    const std::pair<double, int> cases[] = {{49.5, 50}, {50.5, 50}, {51.5, 52}, {0.5, 0},   {1.5, 2},
                                            {49.49, 49}, {49.51, 50}, {0, 0},   {100, 100}, {99.5, 100},
                                            {-3, 0},    {250, 100},  {NAN, 0}};
    for (const auto& [p, v] : cases) EXPECT_EQ(ProgressPosition(p), v) << p;
}

}  // namespace
}  // namespace sorvel
