// The date-time records and the fixed text: conversions between SYSTEMTIME and tm,
// the text writers and readers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "calendar_support.h"
#include "kwendel.h"
#include "test_support.h"

namespace {

using kwtest::calendar_tm;
using kwtest::make_st;

// Fields are read by position, so the separators may be other characters. A field may start with a
// space or a plus sign and ends at the first non-digit: "7a" is 7, and "a7" is 0. Zero passes as
// an hour but is refused as a month or day. The limits are fixed ones: years 2000 to 3000, days up
// to 31 in whatever month, and 24:60:60 still accepted.
TEST(DateTimeText, ParserAcceptsAndRejects) {
  struct Case {
    const char *text;
    bool accepted;
    int year, mon, mday, hour, min, sec;
  } cases[] = {{"2024-02-31 08:00:00", true, 2024, 2, 31, 8, 0, 0},
               {"2024-01-01 24:60:60", true, 2024, 1, 1, 24, 60, 60},
               {"2000-01-01 00:00:00", true, 2000, 1, 1, 0, 0, 0},
               {"3000-12-31 23:59:59", true, 3000, 12, 31, 23, 59, 59},
               {"2024/01/02T03.04.05", true, 2024, 1, 2, 3, 4, 5},
               {"2024- 7- 7 7a:+5: 7", true, 2024, 7, 7, 7, 5, 7},
               {"2024-01-01 a7:a7:a7", true, 2024, 1, 1, 0, 0, 0},
               {"1999-12-31 23:59:59", false},
               {"3001-01-01 00:00:00", false},
               {"2024-a7-01 00:00:00", false},
               {"2024-01-a7 00:00:00", false},
               {"2024-01-01 -1:00:00", false},
               {"2024-13-01 00:00:00", false},
               {"2024-01-32 00:00:00", false},
               {"2024-01", false},
               {"", false}};
  for (const Case &c : cases) {
    struct tm t;
    // The filler makes the whole-struct comparison fail if the reader leaves a field unwritten.
    std::memset(&t, 0x5A, sizeof t);
    KW_Time_String2tm(&t, c.text);
    // A refused text gives the all-zero records.
    const struct tm want = c.accepted ? calendar_tm(c.year, c.mon, c.mday, c.hour, c.min, c.sec)
                                      : calendar_tm(1900, 1, 0);
    EXPECT_EQ(0, std::memcmp(&t, &want, sizeof t)) << c.text;
    SYSTEMTIME st;
    std::memset(&st, 0x5A, sizeof st);
    KW_Time_String2st(&st, c.text);
    // A tm of zeros means year 1900, month 1, day 0 once its offsets are undone, so a refused text
    // gives those values here and not zeros.
    const SYSTEMTIME st_want =
        c.accepted ? make_st(c.year, c.mon, c.mday, c.hour, c.min, c.sec) : make_st(1900, 1, 0);
    EXPECT_EQ(0, std::memcmp(&st, &st_want, sizeof st)) << c.text;
  }
}

// The 19 characters and the terminator take bytes 0 to 19, so byte 20 must keep its filler
// whatever the field values are.
TEST(DateTimeText, Writers) {
  char out[24];
  std::memset(out, 'Z', sizeof out);
  KW_Time_tm2String(out, calendar_tm(2024, 1, 5, 7, 8, 9));
  EXPECT_STREQ(out, "2024-01-05 07:08:09");
  EXPECT_EQ(out[20], 'Z');
  KW_Time_st2String(out, make_st(987, 3, 4, 5, 6, 7));
  EXPECT_STREQ(out, "0987-03-04 05:06:07");
  // Fields wider than their slot stay in it: the text is 19 characters.
  KW_Time_st2String(out, make_st(65535, 65535, 100, 999, 60000, 123));
  EXPECT_EQ(std::strlen(out), 19u);
  EXPECT_EQ(out[20], 'Z');
  // The arguments undo the helper's offsets: the record holds tm_year -1000000 and tm_mon -50.
  KW_Time_tm2String(out, calendar_tm(1900 - 1000000, 1 - 50, -7, -1, 0, 0));
  EXPECT_EQ(std::strlen(out), 19u);
  EXPECT_EQ(out[20], 'Z');
}

// Values are only offset, never checked: month 0 becomes tm_mon -1, and year 0 becomes tm_year
// -1900. Day of year and the daylight flag are set to 0 over the filler, not worked out from the
// date.
TEST(Records, MappingWithoutRangeTests) {
  struct tm t;
  std::memset(&t, 0x5A, sizeof t);
  KW_Time_SYSTEMTIME2tm(&t, make_st(2024, 0, 15, 1, 2, 3, 999, 6));
  EXPECT_EQ(t.tm_mon, -1);
  EXPECT_EQ(t.tm_year, 124);
  EXPECT_EQ(t.tm_wday, 6);
  EXPECT_EQ(t.tm_yday, 0);
  EXPECT_EQ(t.tm_isdst, 0);
  KW_Time_SYSTEMTIME2tm(&t, make_st(0, 1, 1));
  EXPECT_EQ(t.tm_year, -1900);
  SYSTEMTIME st;
  struct tm src = calendar_tm(2024, 12, 31, 23, 59, 58);
  src.tm_wday = 3;  // not the date's day of week: copied as it stands
  KW_Time_tm2SYSTEMTIME(&st, src);
  // A tm has no milliseconds, so that field must come out as 0.
  const SYSTEMTIME want = make_st(2024, 12, 31, 23, 59, 58, 0, 3);
  EXPECT_EQ(0, std::memcmp(&st, &want, sizeof st));
}

}  // namespace
