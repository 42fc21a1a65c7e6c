/*
 * Checks the engine option set: the values a freshly built TDZVOptions reports, and that Assign
 * takes every setting of another instance. Each setting is moved away from its default, so a field
 * that Assign skipped would keep its default and fail here.
 */
#include "format/Options.h"

#include <gtest/gtest.h>

using namespace sorvel;

TEST(TDZVOptions, DefaultsOfANewEngine) {
    TDZVOptions o;
    EXPECT_TRUE(o.Recurse());
    EXPECT_EQ(o.StorePath(), spRelativePath);
    EXPECT_EQ(o.ShareMode(), smShareDenyNone);
    EXPECT_EQ(o.OverwriteMode(), omAlways);
    EXPECT_TRUE(o.CreateDirs());
    EXPECT_TRUE(o.ReplaceReadOnly());
    EXPECT_TRUE(o.SetAttributes());
    EXPECT_EQ(o.SearchAttr(), 10431);
    EXPECT_TRUE(o.FlushBuffers());
    EXPECT_TRUE(o.OEMFileNames());
}

// Each setter moves its value off the default checked above, so dst, still at defaults, reads the
// source's values only if Assign copies that field.
TEST(TDZVOptions, AssignCopiesAllTenFieldsShareModeIncluded) {
    TDZVOptions src;
    src.SetRecurse(false);
    src.SetStorePath(spFullPath);
    src.SetShareMode(smShareExclusive);
    src.SetOverwriteMode(omIfOlder);
    src.SetCreateDirs(false);
    src.SetReplaceReadOnly(false);
    src.SetSetAttributes(false);
    src.SetSearchAttr(63);
    src.SetFlushBuffers(false);
    src.SetOEMFileNames(false);
    TDZVOptions dst;
    dst.Assign(src);
    EXPECT_FALSE(dst.Recurse());
    EXPECT_EQ(dst.StorePath(), spFullPath);
    EXPECT_EQ(dst.ShareMode(), smShareExclusive);
    EXPECT_EQ(dst.OverwriteMode(), omIfOlder);
    EXPECT_FALSE(dst.CreateDirs());
    EXPECT_FALSE(dst.ReplaceReadOnly());
    EXPECT_FALSE(dst.SetAttributes());
    EXPECT_EQ(dst.SearchAttr(), 63);
    EXPECT_FALSE(dst.FlushBuffers());
    EXPECT_FALSE(dst.OEMFileNames());
}
