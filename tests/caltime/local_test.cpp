// Day and second differences and minute shifts in the machine's local time.
#include <gtest/gtest.h>

#include <cstring>

#include "calendar_support.h"
#include "kwendel.h"
#include "test_support.h"

namespace {

using kwtest::calendar_tm;
using kwtest::kDstUnknown;
using kwtest::make_st;

// The zone is state of the whole process, and some tests here change it. It is therefore set to
// UTC0 before each test, and again afterwards so that tests run later do not inherit a zone with
// an offset or summer time.
class LocalTime : public ::testing::Test {
 protected:
  void SetUp() override { kwtest::set_time_zone("UTC0", "UTC0"); }
  void TearDown() override { kwtest::set_time_zone("UTC0", "UTC0"); }
};

// Both differences are the first argument minus the second, so swapping the arguments only changes
// the sign. From 1 February to 1 March 2024 is 29 days because the year is a leap year.
TEST_F(LocalTime, DayAndSecondDifferences) {
  const SYSTEMTIME mar = make_st(2024, 3, 1), feb = make_st(2024, 2, 1);
  EXPECT_EQ(DaysDiff(&mar, &feb), 29);
  EXPECT_EQ(DaysDiff(&feb, &mar), -29);
  const SYSTEMTIME y24 = make_st(2024, 1, 1), y23 = make_st(2023, 1, 1);
  EXPECT_EQ(DaysDiff(&y24, &y23), 365);
  const SYSTEMTIME late = make_st(2024, 3, 1, 23, 59, 59);
  EXPECT_EQ(DaysDiff(&late, &mar), 0);
  // Only the dates count: one second into 1 March is still a day before 2 March.
  const SYSTEMTIME next = make_st(2024, 3, 2), first_second = make_st(2024, 3, 1, 0, 0, 1);
  EXPECT_EQ(DaysDiff(&next, &first_second), 1);
  EXPECT_EQ(DaysDiff(&first_second, &next), -1);
  // Milliseconds are dropped, not rounded: 00:00:01.000 minus 00:00:00.999 still counts as 1
  // second, and 00:00:00.999 minus 00:00:00.000 as 0.
  const SYSTEMTIME s1 = make_st(2024, 1, 1, 0, 0, 1), s0 = make_st(2024, 1, 1, 0, 0, 0, 999);
  EXPECT_EQ(KW_Time_DaysDiffSecond(&s1, &s0), 1);
  const SYSTEMTIME m0 = make_st(2024, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(KW_Time_DaysDiffSecond(&s0, &m0), 0);
}

// From 15 January to 15 July is 16 + 29 + 31 + 30 + 31 + 30 + 15 = 182 days. Clocks go forward in
// between, so one hour less really passes, but the expected result is 182 full days: the
// difference is taken between the written times.
TEST_F(LocalTime, DaylightChangeDoesNotShowInDifferences) {
  kwtest::set_time_zone("CET-1CEST,M3.5.0,M10.5.0/3", "CET-1CEST");
  const SYSTEMTIME winter = make_st(2024, 1, 15, 12), summer = make_st(2024, 7, 15, 12);
  EXPECT_EQ(DaysDiff(&summer, &winter), 182);
  EXPECT_EQ(KW_Time_DaysDiffSecond(&summer, &winter), 182 * 86400);
}

// 23:30 on 31 January plus 45 minutes is 00:15 on 1 February. The day of week (4, Thursday) and
// day of year (31, counted from 0) go in as 0, so the call itself has to fill them in.
TEST_F(LocalTime, MinuteShifts) {
  struct tm t = calendar_tm(2024, 1, 31, 23, 30, 0, kDstUnknown);
  KW_Time_AddMinutes(&t, 45);
  EXPECT_EQ(t.tm_year, 124);
  EXPECT_EQ(t.tm_mon, 1);
  EXPECT_EQ(t.tm_mday, 1);
  EXPECT_EQ(t.tm_hour, 0);
  EXPECT_EQ(t.tm_min, 15);
  EXPECT_EQ(t.tm_wday, 4);
  EXPECT_EQ(t.tm_yday, 31);
  struct tm back = calendar_tm(2024, 1, 31, 23, 30, 0, kDstUnknown);
  KW_Time_SubbMinutes(&back, 45);
  EXPECT_EQ(back.tm_mday, 31);
  EXPECT_EQ(back.tm_hour, 22);
  EXPECT_EQ(back.tm_min, 45);
  // Adding -45 must match subtracting 45 in the whole struct, derived fields included.
  struct tm neg = calendar_tm(2024, 1, 31, 23, 30, 0, kDstUnknown);
  KW_Time_AddMinutes(&neg, -45);
  EXPECT_EQ(0, std::memcmp(&neg, &back, sizeof neg));
  // A shift of 0 still normalises the record: 32 January becomes 1 February, with its day of week
  // and day of year.
  struct tm day32 = calendar_tm(2024, 1, 32, 0, 0, 0, kDstUnknown);
  KW_Time_AddMinutes(&day32, 0);
  EXPECT_EQ(day32.tm_mon, 1);
  EXPECT_EQ(day32.tm_mday, 1);
  EXPECT_EQ(day32.tm_wday, 4);
  EXPECT_EQ(day32.tm_yday, 31);
  struct tm huge = calendar_tm(2024, 1, 32, 0, 0, 0, kDstUnknown);
  KW_Time_AddMinutes(&huge, 40000000);  // beyond the 32-bit second range: normalised only
  EXPECT_EQ(huge.tm_mon, 1);
  EXPECT_EQ(huge.tm_mday, 1);
}

TEST_F(LocalTime, LargestShiftIsMadeAndOneMinuteMoreIsNot) {
  // One minute more makes 2,147,483,700 seconds, past the largest signed 32-bit value of
  // 2,147,483,647.
  constexpr int32_t kMax = 35791394;  // 2,147,483,640 seconds: the most that fits 32 bits
  void (*const add)(struct tm *, int32_t) = KW_Time_AddMinutes;
  void (*const sub)(struct tm *, int32_t) = KW_Time_SubbMinutes;
  // Each limit is tried through both calls, since subtracting a negative count moves forward. In
  // the last four rows the shift is refused and the date stays at 1 January 00:00 of from_year.
  // INT32_MIN has its own row because its negative does not fit in 32 bits.
  const struct {
    void (*shift)(struct tm *, int32_t);
    int32_t minutes;
    int from_year, year, mon, mday, hour, min;
  } cases[] = {{add, kMax, 2024, 2092, 1, 19, 3, 14},    {sub, -kMax, 2024, 2092, 1, 19, 3, 14},
               {add, -kMax, 2090, 2021, 12, 13, 20, 46}, {sub, kMax, 2090, 2021, 12, 13, 20, 46},
               {add, kMax + 1, 2024, 2024, 1, 1, 0, 0},  {add, -kMax - 1, 2090, 2090, 1, 1, 0, 0},
               {sub, kMax + 1, 2090, 2090, 1, 1, 0, 0},  {sub, INT32_MIN, 2024, 2024, 1, 1, 0, 0}};
  for (const auto &c : cases) {
    struct tm t = calendar_tm(c.from_year, 1, 1, 0, 0, 0, kDstUnknown);
    c.shift(&t, c.minutes);
    const struct tm want = calendar_tm(c.year, c.mon, c.mday, c.hour, c.min, 0, kDstUnknown);
    EXPECT_EQ(t.tm_year, want.tm_year) << c.minutes;
    EXPECT_EQ(t.tm_mon, want.tm_mon) << c.minutes;
    EXPECT_EQ(t.tm_mday, want.tm_mday) << c.minutes;
    EXPECT_EQ(t.tm_hour, want.tm_hour) << c.minutes;
    EXPECT_EQ(t.tm_min, want.tm_min) << c.minutes;
  }
}

// The local-time calls go through the C library's time_t: these rows, past
// 2038-01-19 03:14:07 and up to the end of the UTC count, hold only where it
// has 64 bits (a 32-bit Linux build needs _TIME_BITS=64).
TEST_F(LocalTime, DatesPastTheYear2038) {
  const SYSTEMTIME edge = make_st(2038, 1, 19, 3, 14, 7), past = make_st(2038, 1, 19, 3, 14, 8),
                   end = make_st(2156, 2, 7, 6, 28, 15), end_day = make_st(2156, 2, 7);
  EXPECT_EQ(KW_Time_DaysDiffSecond(&past, &edge), 1);
  // The 118 years to 19 January 2156 hold 118 * 365 + 28 leap days = 43098 days, as 2100 has no
  // leap day; 19 more lead to 7 February.
  EXPECT_EQ(DaysDiff(&end, &edge), 43117);
  EXPECT_EQ(KW_Time_DaysDiffSecond(&end, &end_day), 6 * 3600 + 28 * 60 + 15);
  // The shift is in elapsed time, not in clock digits: in the last row, 60 minutes after 01:30 is
  // 03:30, because 02:30 does not exist that night. The row of -1440 minutes goes back exactly one
  // day, from 20 to 19 January.
  const struct {
    const char *zone;
    int year, mon, mday, hour, min;
    int32_t minutes;
    int want_mday, want_hour, want_min, want_wday;
  } cases[] = {{"UTC0", 2038, 1, 19, 3, 14, 1, 19, 3, 15, 2},
               {"UTC0", 2038, 1, 20, 3, 14, -1440, 19, 3, 14, 2},
               {"UTC0", 2156, 2, 7, 6, 29, -1, 7, 6, 28, 6},
               // Summer time begins on 28 March 2100, 02:00 becoming 03:00.
               {"CET-1CEST,M3.5.0,M10.5.0/3", 2100, 3, 28, 1, 30, 60, 28, 3, 30, 0}};
  for (const auto &c : cases) {
    // The C runtime reads only names and offsets from TZ, and puts summer time
    // on the US dates: the zone's own rules are the C library's.
    if (kwtest::on_windows() && std::strchr(c.zone, ',')) continue;
    kwtest::set_time_zone(c.zone, c.zone);
    struct tm t = calendar_tm(c.year, c.mon, c.mday, c.hour, c.min, 0, kDstUnknown);
    KW_Time_AddMinutes(&t, c.minutes);
    EXPECT_EQ(t.tm_year, c.year - 1900) << c.year << " " << c.minutes;
    EXPECT_EQ(t.tm_mon, c.mon - 1) << c.year << " " << c.minutes;
    EXPECT_EQ(t.tm_mday, c.want_mday) << c.year << " " << c.minutes;
    EXPECT_EQ(t.tm_hour, c.want_hour) << c.year << " " << c.minutes;
    EXPECT_EQ(t.tm_min, c.want_min) << c.year << " " << c.minutes;
    EXPECT_EQ(t.tm_wday, c.want_wday) << c.year << " " << c.minutes;
  }
}

// In a TZ string the sign is reversed, so CST-8 is eight hours ahead of UTC. The shift crosses
// midnight and the year's end in local time; a result left in UTC would be eight hours out and
// still in 2024.
TEST_F(LocalTime, ShiftsInZoneEastOfGreenwich) {
  kwtest::set_time_zone("CST-8", "CST-8");
  struct tm t = calendar_tm(2024, 12, 31, 23, 0, 0, kDstUnknown);
  KW_Time_AddMinutes(&t, 120);
  EXPECT_EQ(t.tm_year, 125);
  EXPECT_EQ(t.tm_mon, 0);
  EXPECT_EQ(t.tm_mday, 1);
  EXPECT_EQ(t.tm_hour, 1);
  EXPECT_EQ(t.tm_wday, 3);
}

}  // namespace
