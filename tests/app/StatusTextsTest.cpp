#include "app/StatusTexts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvel {
namespace {

TEST(StatusTexts, FileCount) {
    EXPECT_EQ(FileCountText(0), "Archive is empty");
    EXPECT_EQ(FileCountText(1), "1 file in archive");
    EXPECT_EQ(FileCountText(2), "2 files in archive");
    EXPECT_EQ(FileCountText(12345), "12345 files in archive");
}

TEST(StatusTexts, ProgressRoundsHalvesToEven) {
    const std::pair<double, int> cases[] = {{49.5, 50}, {50.5, 50}, {51.5, 52}, {0.5, 0},   {1.5, 2},
                                            {49.49, 49}, {49.51, 50}, {0, 0},   {100, 100}, {99.5, 100},
                                            {-3, 0},    {250, 100},  {NAN, 0}};
    for (const auto& [p, v] : cases) EXPECT_EQ(ProgressPosition(p), v) << p;
}

}  // namespace
}  // namespace sorvel
