/*
 * Checks that EngineLock returns one recursive mutex for the whole process: the thread holding it
 * may lock it again, while another thread's try_lock fails.
 */
#include "platform/EngineLock.h"

#include <gtest/gtest.h>

#include <thread>

using namespace sorvel;

TEST(EngineLock, OneReentrantLockForTheProcess) {
    EXPECT_EQ(&EngineLock(), &EngineLock());
    std::lock_guard outer(EngineLock());
    std::lock_guard inner(EngineLock());  // the holder may take it again
    bool otherGotIt = true;
    std::thread([&] {
        otherGotIt = EngineLock().try_lock();
        if (otherGotIt) EngineLock().unlock();
    }).join();
    EXPECT_FALSE(otherGotIt);
}
