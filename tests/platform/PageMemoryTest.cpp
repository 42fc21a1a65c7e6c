/*
 * Checks the page helpers on an 8 MiB mapping. Fresh pages read as zeros, and DiscardPages zeroes
 * exactly its byte range, even when the range does not start or end on a page boundary. The memory
 * stays writable until UnmapPages.
 */
#include "platform/PageMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace sorvel;

// Discarded pages read as zeros again and stay usable; bytes outside the range keep their values.
TEST(PageMemory, DiscardedPagesReadAsZerosAndStayMapped) {
    const size_t bytes = 8u << 20;
    uint8_t* p = MapZeroPages(bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(std::all_of(p, p + bytes, [](uint8_t b) { return b == 0; }));
    std::memset(p, 0xA5, bytes);
    // The range starts 100 bytes past 3 MiB and runs 2 MiB plus 12345 bytes, so both of its ends
    // fall inside pages.
    const size_t from = (3u << 20) + 100, length = (2u << 20) + 12345;
    DiscardPages(p + from, length);
    EXPECT_TRUE(std::all_of(p + from, p + from + length, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(p, p + from, [](uint8_t b) { return b == 0xA5; }));
    EXPECT_TRUE(std::all_of(p + from + length, p + bytes, [](uint8_t b) { return b == 0xA5; }));
    // A discarded range still takes writes.
    p[from] = 7;
    EXPECT_EQ(p[from], 7);
    // This 20-byte range lies inside the first page: bytes 10 to 29 become zero, while bytes 9 and
    // 30 keep 0xA5.
    DiscardPages(p + 10, 20);  // within one page
    EXPECT_EQ(p[9], 0xA5);
    EXPECT_EQ(p[10], 0);
    EXPECT_EQ(p[29], 0);
    EXPECT_EQ(p[30], 0xA5);
    DiscardPages(p, bytes);
    EXPECT_TRUE(std::all_of(p, p + bytes, [](uint8_t b) { return b == 0; }));
    UnmapPages(p, bytes);
}
