// The UTC second count: to and from records and texts, against a step-by-step calendar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "calendar_support.h"
#include "kwendel.h"
#include "test_support.h"

namespace {

// The count's calendar step by step: whole years, then whole months.
bool leap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The first index is leap(year), so row 1 is the one with 29 days in February.
const unsigned kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Takes whole years from 2020 off the count, then whole months, and splits what is left into day
// and time. For 5184000, January's 2678400 and February's 2505600 seconds leave 0, which is 1
// March 2020, 00:00:00. Day of week and milliseconds stay 0, as the tests expect of the library.
SYSTEMTIME reference_record(std::uint32_t rest) {
  SYSTEMTIME st = {};
  unsigned year = 2020;
  for (;;) {
    const std::uint32_t len = leap(year) ? 31622400u : 31536000u;
    if (rest < len) break;
    rest -= len;
    ++year;
  }
  unsigned month = 1;
  // The rest is already less than one year, so the loop ends with the month at 12 or below.
  while (rest >= kMonthDays[leap(year)][month - 1] * 86400u)
    rest -= kMonthDays[leap(year)][month++ - 1] * 86400u;
  st.wYear = static_cast<uint16_t>(year);
  st.wMonth = static_cast<uint16_t>(month);
  st.wDay = static_cast<uint16_t>(rest / 86400 + 1);
  rest %= 86400;
  st.wHour = static_cast<uint16_t>(rest / 3600);
  st.wMinute = static_cast<uint16_t>(rest % 3600 / 60);
  st.wSecond = static_cast<uint16_t>(rest % 60);
  return st;
}

// States the rules for records out of range as well. A year before 2020 counts as 0, month 0 as
// January, and a month above 12 as all twelve months gone by. Day and time are not limited but
// simply added, and the sum wraps at 2^32.
std::uint32_t reference_count(const SYSTEMTIME &st) {
  if (st.wYear < 2020) return 0;
  std::uint32_t s = 0;
  for (unsigned y = 2020; y < st.wYear; ++y) s += leap(y) ? 31622400u : 31536000u;
  const unsigned months = st.wMonth == 0 ? 0 : (st.wMonth > 13 ? 12 : st.wMonth - 1u);
  for (unsigned m = 0; m < months; ++m) s += kMonthDays[leap(st.wYear)][m] * 86400u;
  // Days count from 1, hence the 86400 taken off. Day 0 of January 2020 therefore wraps to
  // 4294880896.
  s += st.wDay * 86400u + st.wHour * 3600u + st.wMinute * 60u + st.wSecond - 86400u;
  return s;
}

std::string text_of(std::uint32_t count) {
  char out[24];
  std::memset(out, 'Z', sizeof out);
  KW_utc_Second2String(out, count);
  EXPECT_EQ(out[20], 'Z');
  return out;
}

// Every pair is checked in both directions. 2020 is a leap year, so 365 days less one second is
// still 30 December. The rows at 2147483647 and 4294967295 show that the count is unsigned and
// starts in 2020, not 1970.
TEST(UtcSeconds, CountsToTexts) {
  const std::pair<std::uint32_t, const char *> cases[] = {
      {0, "2020-01-01 00:00:00"},          {31535999, "2020-12-30 23:59:59"},
      {31622399, "2020-12-31 23:59:59"},   {31622400, "2021-01-01 00:00:00"},
      {31622401, "2021-01-01 00:00:01"},   {4294967295u, "2156-02-07 06:28:15"},
      {2147483647, "2088-01-19 03:14:07"}, {569646848, "2038-01-19 03:14:08"},
      {126230400, "2024-01-01 00:00:00"},  {5184000, "2020-03-01 00:00:00"}};
  for (const auto &c : cases) {
    EXPECT_EQ(text_of(c.first), c.second);
    EXPECT_EQ(KW_utc_string2Second(c.second), c.first) << c.second;
  }
}

TEST(UtcSeconds, RecordsToCounts) {
  // Day of week and milliseconds are never read.
  auto st = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return kwtest::make_st(y, mo, d, h, mi, s, 999, 5);
  };
  EXPECT_EQ(KW_utc_Systemtime2Second(st(2019, 12, 31, 23, 59, 59)), 0u);
  EXPECT_EQ(KW_utc_Systemtime2Second(st(1900, 1, 1)), 0u);
  // Days run on past the end of the month: 31 + 29 = 60 full days, the same count as 1 March.
  EXPECT_EQ(KW_utc_Systemtime2Second(st(2020, 2, 30)), 5184000u);
  EXPECT_EQ(KW_utc_Systemtime2Second(st(2020, 13, 1)), 31622400u);
  EXPECT_EQ(KW_utc_Systemtime2Second(st(2020, 1, 0)), 4294880896u);
  EXPECT_EQ(KW_utc_Systemtime2Second(st(2020, 0, 1)), 0u);
  EXPECT_EQ(KW_utc_Systemtime2Second(st(2020, 1, 1, 24)), 86400u);
  // Months above 12 all stand for the end of the year, so 14 adds nothing to 13.
  EXPECT_EQ(KW_utc_Systemtime2Second(st(2020, 14, 1)), KW_utc_Systemtime2Second(st(2020, 13, 1)));
  EXPECT_EQ(KW_utc_Systemtime2Second(st(2156, 2, 7, 6, 28, 16)), 0u);  // wraps
  EXPECT_EQ(KW_utc_string2Second("2000-06-01 00:00:00"), 0u);
  // A text the reader refuses counts as 0, the same as a date before 2020, so a caller cannot tell
  // 0 from a failure.
  EXPECT_EQ(KW_utc_string2Second("not a date at all!!"), 0u);
  struct tm t = {};
  t.tm_year = 138;
  t.tm_mon = 0;
  t.tm_mday = 19;
  t.tm_hour = 3;
  t.tm_min = 14;
  t.tm_sec = 8;
  EXPECT_EQ(KW_utc_tm2Second(t), 569646848u);
}

// Day of week is written as 0, not worked out: 1 January 2020 was a Wednesday. The tm version
// leaves day of year and the daylight flag alone, so a caller who needs them must set them.
TEST(UtcSeconds, RecordsOfCounts) {
  SYSTEMTIME st;
  std::memset(&st, 0x5A, sizeof st);
  KW_utc_Second2Systemtime(&st, 0);
  EXPECT_EQ(st.wYear, 2020);
  EXPECT_EQ(st.wMonth, 1);
  EXPECT_EQ(st.wDay, 1);
  EXPECT_EQ(st.wDayOfWeek, 0);
  EXPECT_EQ(st.wMilliseconds, 0);
  struct tm t;
  std::memset(&t, 0, sizeof t);
  t.tm_yday = 123;
  t.tm_isdst = 7;
  t.tm_wday = 3;
  KW_utc_Second2tm(&t, 0);
  EXPECT_EQ(t.tm_year, 120);
  EXPECT_EQ(t.tm_mon, 0);
  EXPECT_EQ(t.tm_mday, 1);
  EXPECT_EQ(t.tm_wday, 0);
  EXPECT_EQ(t.tm_yday, 123) << "day of year must be left as it was";
  EXPECT_EQ(t.tm_isdst, 7) << "daylight flag must be left as it was";
}

TEST(UtcSeconds, ConstantTimeCalendarMatchesStepByStepCalendar) {
  std::mt19937 rng(42);
  for (int i = 0; i < 200000; ++i) {
    // The first 100 rounds take the top of the range, from 4294967295 down, where an overflow
    // would show; the others are random over all 32 bits.
    const std::uint32_t count = i < 100 ? static_cast<std::uint32_t>(0xFFFFFFFFu - i) : rng();
    SYSTEMTIME st;
    KW_utc_Second2Systemtime(&st, count);
    const SYSTEMTIME want = reference_record(count);
    ASSERT_EQ(0, std::memcmp(&st, &want, sizeof st)) << count;
    ASSERT_EQ(KW_utc_Systemtime2Second(st), count);
  }
  // Most years fall between 2000 and 2199, and every third is any 16-bit value. Months run from 0
  // to 15, and now and then a day or hour is any 16-bit value, so the clamping of months and the
  // wrapping of the sum are both compared.
  for (int i = 0; i < 200000; ++i) {  // any record, in or out of range
    SYSTEMTIME st = {};
    st.wYear = static_cast<uint16_t>(i % 3 ? 2000 + rng() % 200 : rng());
    st.wMonth = static_cast<uint16_t>(rng() % 16);
    st.wDay = static_cast<uint16_t>(rng() % (i % 5 ? 40 : 65536));
    st.wHour = static_cast<uint16_t>(rng() % (i % 7 ? 30 : 65536));
    st.wMinute = static_cast<uint16_t>(rng() % 70);
    st.wSecond = static_cast<uint16_t>(rng() % 70);
    ASSERT_EQ(KW_utc_Systemtime2Second(st), reference_count(st))
        << st.wYear << "-" << st.wMonth << "-" << st.wDay << " " << st.wHour;
  }
}

TEST(UtcSeconds, TextRoundTrip) {
  std::mt19937 rng(8);
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t count = rng();
    ASSERT_EQ(KW_utc_string2Second(text_of(count).c_str()), count);
  }
}

// The result is always the shared buffer, even when the caller passes one of its own, which then
// receives the same text. Each call overwrites the previous text: the pointer that read 2024 reads
// 2020 after the second call. Copy the text if it must outlive the next call.
TEST(UtcSeconds, SharedResultBuffer) {
  char *shared = KW_utc_Second2String_ret(nullptr, 126230400);
  EXPECT_STREQ(shared, "2024-01-01 00:00:00");
  char out[24];
  std::memset(out, 'Z', sizeof out);
  EXPECT_EQ(KW_utc_Second2String_ret(out, 0), shared);
  EXPECT_STREQ(out, "2020-01-01 00:00:00");
  EXPECT_STREQ(shared, "2020-01-01 00:00:00");
  EXPECT_EQ(out[20], 'Z');
}

}  // namespace
