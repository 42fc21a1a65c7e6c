/*
 * Checks that a TNoCoreDumps scope makes the process non-dumpable and sets its soft core limit to
 * zero while it lives. When the scope ends, both the earlier dumpable flag and the earlier soft
 * limit must be back.
 */
#include "platform/CoreDumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace sorvel;

TEST(CoreDumpsTest, NoCoreWhileHeldAndTheOldStateAfter) {
    const int dumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &before), 0);
    {
        TNoCoreDumps scope;
        EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
        struct rlimit now {};
        ASSERT_EQ(::getrlimit(RLIMIT_CORE, &now), 0);
        EXPECT_EQ(now.rlim_cur, 0u);
    }
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), dumpable);
    struct rlimit after {};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &after), 0);
    EXPECT_EQ(after.rlim_cur, before.rlim_cur);
}
