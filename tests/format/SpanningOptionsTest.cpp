/*
 * Tests spanning options and volume numbers. TDZVSpanningOptions gives each volume a size limit
 * chosen from the preset size, the custom size or, for the first volume, the first-volume size.
 * TDZVVolumeNumberInfo marks a volume as unset, first, last or numbered and compares two of them.
 * Number builds a numbered volume with an optional last volume number.
 */
#include <gtest/gtest.h>

#include "format/SpanningOptions.h"
#include "format/VolumeNumberInfo.h"

using namespace sorvel;

namespace {

// last defaults to -1, the same last volume number that a new or reset object reports.
TDZVVolumeNumberInfo Number(int32_t n, int32_t last = -1) {
    TDZVVolumeNumberInfo v;
    v.SetLastVolumeNumber(last);
    v.SetNumber(n);
    return v;
}

}  // namespace

TEST(SpanningOptions, NewOptionsAndTheLimitOfEachVolumeSize) {
    TDZVSpanningOptions o;
    EXPECT_TRUE(o.AdvancedNaming());
    EXPECT_EQ(o.FirstVolumeSize(), 0);
    EXPECT_EQ(o.VolumeSize(), vsAutoDetect);
    EXPECT_EQ(o.CustomVolumeSize(), 0);

    // Presets are multiples of 1048576, for example 100 * 1048576 = 104857600; vs1_44MB gives
    // 1457664 and vsAutoDetect yields -1.
    const std::pair<TDZVVolumeSize, int64_t> table[] = {
        {vsAutoDetect, -1},        {vs1_44MB, 1457664},       {vs100MB, 104857600}, {vs200MB, 209715200},
        {vs600MB, 629145600},      {vs650MB, 681574400},      {vs700MB, 734003200},
    };
    for (auto [size, limit] : table) {
        o.SetVolumeSize(size);
        EXPECT_EQ(o.VolumeSizeLimit(Number(3)), limit) << int(size);
    }
    o.SetVolumeSize(vsCustom);
    EXPECT_EQ(o.VolumeSizeLimit(Number(3)), 0);  // never set: the engine refuses such a limit
    o.SetCustomVolumeSize(200000);
    EXPECT_EQ(o.VolumeSizeLimit(Number(3)), 200000);
}

// Any custom size below 65536, negative or zero included, is raised to 65536, and 65537 shows that
// larger values are kept; only the setter raises it, so a new object still reports 0.
TEST(SpanningOptions, CustomVolumeSizeBelow65536Stores65536) {
    TDZVSpanningOptions o;
    for (int64_t v : {int64_t(-5), int64_t(0), int64_t(1000), int64_t(65535)}) {
        o.SetCustomVolumeSize(v);
        EXPECT_EQ(o.CustomVolumeSize(), 65536) << v;
    }
    o.SetCustomVolumeSize(65537);
    EXPECT_EQ(o.CustomVolumeSize(), 65537);
}

// The first volume uses FirstVolumeSize while it is non-zero; volume 1 is not marked first and
// gets the preset 1457664, and setting zero gives the first volume the preset too.
TEST(SpanningOptions, FirstVolumeSizeAppliesToTheFirstVolumeOnly) {
    TDZVSpanningOptions o;
    o.SetVolumeSize(vs1_44MB);
    o.SetFirstVolumeSize(2000000);
    TDZVVolumeNumberInfo first;
    first.SetFirst(true);
    EXPECT_EQ(o.VolumeSizeLimit(first), 2000000);
    EXPECT_EQ(o.VolumeSizeLimit(Number(1)), 1457664);
    o.SetFirstVolumeSize(0);
    EXPECT_EQ(o.VolumeSizeLimit(first), 1457664);

    TDZVSpanningOptions copy;
    o.SetAdvancedNaming(false);
    o.SetVolumeSize(vsCustom);
    o.SetCustomVolumeSize(70000);
    // The limit of volume 4 coming back as 70000 shows that Assign copies both the vsCustom preset
    // and the custom size.
    copy.Assign(o);
    EXPECT_FALSE(copy.AdvancedNaming());
    EXPECT_EQ(copy.VolumeSizeLimit(Number(4)), 70000);
}

TEST(VolumeNumberInfo, FirstLastAndSame) {
    TDZVVolumeNumberInfo unset;
    EXPECT_EQ(unset.Kind(), vnUnset);
    EXPECT_EQ(unset.VolumeNumber(), -1);
    EXPECT_FALSE(unset.IsFirst());
    EXPECT_FALSE(unset.IsLast());

    // Without a known last number, "last" is the kind; with one, it is the number.
    TDZVVolumeNumberInfo last;
    last.SetLast(true);
    EXPECT_EQ(last.Kind(), vnLast);
    EXPECT_EQ(last.VolumeNumber(), -1);
    EXPECT_TRUE(last.IsLast());
    // With a known last number, a volume is last only when its number equals it: 4 of 4 is, 3 of 4
    // is not.
    EXPECT_TRUE(Number(4, 4).IsLast());
    EXPECT_FALSE(Number(3, 4).IsLast());
    EXPECT_TRUE(last.Same(Number(4, 4)));
    EXPECT_FALSE(last.Same(Number(3, 4)));

    TDZVVolumeNumberInfo first;
    first.SetFirst(true);
    // First matches volume number 0, not 1; numbered volumes compare by number alone, whatever
    // their last number.
    EXPECT_TRUE(first.Same(Number(0, 4)));
    EXPECT_FALSE(first.Same(Number(1, 4)));
    EXPECT_TRUE(Number(2, 4).Same(Number(2)));
    EXPECT_FALSE(Number(2, 4).Same(Number(3)));
    EXPECT_TRUE(unset.Same(TDZVVolumeNumberInfo()));

    TDZVVolumeNumberInfo v = Number(2, 4);
    v.SetFirst(false);  // a False flag changes nothing
    v.SetLast(false);
    EXPECT_EQ(v.VolumeNumber(), 2);
    EXPECT_EQ(v.Kind(), vnNumber);
    // Reset returns the kind to unset and clears the last volume number to -1.
    v.Reset();
    EXPECT_EQ(v.Kind(), vnUnset);
    EXPECT_EQ(v.LastVolumeNumber(), -1);
}
