#include "platform/DosDateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "TestDir.h"

using namespace sorvel;

namespace {

constexpr uint32_t Dos(int y, int mo, int d, int h, int mi, int s) {
    return (uint32_t(((y - 1980) << 9) | (mo << 5) | d) << 16) | uint32_t((h << 11) | (mi << 5) | (s / 2));
}

// Runs each test in a fixed time zone (a POSIX rule, so no zone database is needed) and puts the
// process's zone back afterwards.
class DosDateTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (m_hadTz) m_oldTz = tz;
        UseZone("UTC0");
    }
    void TearDown() override {
        if (m_hadTz) ::setenv("TZ", m_oldTz.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    static void UseZone(const char* zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
private:
    bool m_hadTz = false;
    std::string m_oldTz;
};

}  // namespace

TEST_F(DosDateTimeTest, ToDosClampsAndRoundsSecondsDown) {
    struct Case { std::time_t t; uint32_t dos; };
    const Case cases[] = {
        {0, kMinDosDateTime},                                    // 1970
        {315532799, kMinDosDateTime},                            // 1979-12-31 23:59:59
        {315532800, Dos(1980, 1, 1, 0, 0, 0)},                   // 1980-01-01 00:00:00
        {1709214331, Dos(2024, 2, 29, 13, 45, 30)},              // 13:45:31 rounds down to :30
        {1709214330, Dos(2024, 2, 29, 13, 45, 30)},
        {4354819200, Dos(2107, 12, 31, 23, 59, 58)},             // 2108-01-01: the last value there is
    };
    for (const Case& c : cases) EXPECT_EQ(DateTimeToDos(c.t), c.dos) << c.t;
    EXPECT_EQ(kMinDosDateTime, Dos(1980, 1, 1, 0, 0, 0));
}

TEST_F(DosDateTimeTest, FromDosRoundTripsAndClampsEmptyFields) {
    EXPECT_EQ(DosToDateTime(Dos(2024, 2, 29, 13, 45, 30)), 1709214330);
    EXPECT_EQ(DateTimeToDos(DosToDateTime(Dos(1999, 12, 31, 23, 59, 58))), Dos(1999, 12, 31, 23, 59, 58));
    EXPECT_EQ(DosToDateTime(0), 315532800);  // month 0 and day 0 clamp to 1980-01-01
}

TEST_F(DosDateTimeTest, UsesLocalTime) {
    UseZone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(DateTimeToDos(1709214331), Dos(2024, 2, 29, 14, 45, 30));  // winter: UTC+1
    EXPECT_EQ(DateTimeToDos(1719668731), Dos(2024, 6, 29, 15, 45, 30));  // summer: UTC+2
    EXPECT_EQ(DosToDateTime(Dos(2024, 6, 29, 15, 45, 30)), 1719668730);
}

TEST_F(DosDateTimeTest, FromDosAcrossClockChanges) {
    UseZone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case { uint32_t dos; std::time_t t; };
    const Case cases[] = {
        {Dos(2024, 10, 27, 2, 30, 0), 1729989000},         // happens twice: the earlier (summer) instant
        {Dos(2024, 3, 31, 2, 30, 0), 1711848600},          // in the gap: read as winter time, 03:30 summer
        {Dos(2024, 2, 30, 12, 0, 0), 1709294400 - 3600},   // 30 February rolls over to 1 March
    };
    for (const Case& c : cases) EXPECT_EQ(DosToDateTime(c.dos), c.t) << std::hex << c.dos;
    UseZone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(DosToDateTime(Dos(2024, 11, 3, 1, 30, 0)), 1730611800);  // twice: the earlier (EDT) instant
}

TEST_F(DosDateTimeTest, FileDatesSetAndRead) {
    sorvel::test::TTestDir dir;
    std::string f = dir.Write("f.txt", "x");
    uint32_t when = Dos(2001, 9, 8, 7, 6, 4);
    ASSERT_TRUE(FileSetDate(f, when));
    EXPECT_EQ(FileAge(f), when);
    EXPECT_FALSE(FileAge(dir / "missing").has_value());
    EXPECT_FALSE(FileSetDate(dir / "missing", when));
}
