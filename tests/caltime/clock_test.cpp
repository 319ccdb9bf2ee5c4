// The clock reads: the local time's text, the UTC count now and the zone's offset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kwendel.h"
#include "test_support.h"

namespace {

std::string written(void (*write)(char *)) {
  char out[24];
  std::memset(out, 'Z', sizeof out);
  write(out);
  EXPECT_EQ(out[20], 'Z') << "wrote past 20 bytes";
  return std::string(out, strnlen(out, 20));
}

TEST(LocalTimeString, NineteenCharacters) {
  const std::string text = written(KW_Time_GetLocalTimeString);
  ASSERT_EQ(text.size(), 19u);
  struct tm t;
  KW_Time_String2tm(&t, text.c_str());
  EXPECT_GE(t.tm_year, 120);
}

TEST(UtcSeconds, CurrentTimeIsAfter2026) {
  const std::uint32_t now = KW_utc_GetUtcTime();
  EXPECT_GT(now, KW_utc_string2Second("2026-01-01 00:00:00"));
  EXPECT_LT(now, KW_utc_string2Second("2100-01-01 00:00:00"));
}

// Under Wine the zone comes from the environment Wine started with, so the
// expected offset is passed in by the test runner (KW_EXPECT_TZ_OFFSET).
TEST(UtcSeconds, TimeZoneOffsetFromEnvironment) {
  const char *expected = std::getenv("KW_EXPECT_TZ_OFFSET");
  if (!expected) GTEST_SKIP() << "run by the zone-specific test entries";
  // A comma-separated list: a zone with daylight time has two offsets by date.
  const int32_t offset = KW_utc_GetTimeZoneOffset();
  bool matched = false;
  for (const char *p = expected; *p; ++p) {
    if (std::atoi(p) == offset) matched = true;
    while (p[1] && *p != ',') ++p;
  }
  EXPECT_TRUE(matched) << offset << " not in " << expected;
}

TEST(UtcSeconds, TimeZoneOffsetPerZone) {
  if (kwtest::on_windows()) GTEST_SKIP() << "the Windows zone is fixed when Wine starts";
  kwtest::set_time_zone("UTC0", "UTC0");
  EXPECT_EQ(KW_utc_GetTimeZoneOffset(), 0);
  kwtest::set_time_zone("CST-8", "CST-8");
  EXPECT_EQ(KW_utc_GetTimeZoneOffset(), 28800);
  kwtest::set_time_zone("EST5", "EST5");
  EXPECT_EQ(KW_utc_GetTimeZoneOffset(), -18000);
  kwtest::set_time_zone("CET-1CEST,M3.5.0,M10.5.0/3", "CET-1CEST");
  const int32_t offset = KW_utc_GetTimeZoneOffset();
  EXPECT_TRUE(offset == 3600 || offset == 7200) << offset;
  kwtest::set_time_zone("UTC0", "UTC0");
}

}  // namespace
