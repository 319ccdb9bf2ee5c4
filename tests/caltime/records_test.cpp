#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "calendar_support.h"
#include "kwendel.h"
#include "test_support.h"

namespace {

using kwtest::calendar_tm;
using kwtest::make_st;

std::string written(void (*write)(char *)) {
  char out[24];
  std::memset(out, 'Z', sizeof out);
  write(out);
  EXPECT_EQ(out[20], 'Z') << "wrote past 20 bytes";
  return std::string(out, strnlen(out, 20));
}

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
    std::memset(&t, 0x5A, sizeof t);
    KW_Time_String2tm(&t, c.text);
    // A refused text gives the all-zero records.
    const struct tm want = c.accepted ? calendar_tm(c.year, c.mon, c.mday, c.hour, c.min, c.sec)
                                      : calendar_tm(1900, 1, 0);
    EXPECT_EQ(0, std::memcmp(&t, &want, sizeof t)) << c.text;
    SYSTEMTIME st;
    std::memset(&st, 0x5A, sizeof st);
    KW_Time_String2st(&st, c.text);
    const SYSTEMTIME st_want =
        c.accepted ? make_st(c.year, c.mon, c.mday, c.hour, c.min, c.sec) : make_st(1900, 1, 0);
    EXPECT_EQ(0, std::memcmp(&st, &st_want, sizeof st)) << c.text;
  }
}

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
  KW_Time_tm2String(out, calendar_tm(1900 - 1000000, 1 - 50, -7, -1, 0, 0));
  EXPECT_EQ(std::strlen(out), 19u);
  EXPECT_EQ(out[20], 'Z');
}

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
  const SYSTEMTIME want = make_st(2024, 12, 31, 23, 59, 58, 0, 3);
  EXPECT_EQ(0, std::memcmp(&st, &want, sizeof st));
}

TEST(LocalTimeString, NineteenCharacters) {
  const std::string text = written(KW_Time_GetLocalTimeString);
  ASSERT_EQ(text.size(), 19u);
  struct tm t;
  KW_Time_String2tm(&t, text.c_str());
  EXPECT_GE(t.tm_year, 120);
}

TEST(Rows, TimeAndDateTimeTexts) {
  char out[24];
  std::memset(out, 'Z', sizeof out);
  const int16_t hm[] = {9, 5};
  Short2Time(hm, out);
  EXPECT_EQ(std::string(out, 7), std::string("09:05\0\0", 7));
  EXPECT_EQ(out[7], 'Z');
  const int16_t neg[] = {-5, 7};
  Short2Time(neg, out);
  EXPECT_STREQ(out, "-5:07");
  const int16_t wide[] = {12345, -999};
  Short2Time(wide, out);
  EXPECT_EQ(out[7], 'Z');

  const int16_t row[] = {2024, 1, 2, 3, 4, 5};
  std::memset(out, 'Z', sizeof out);
  Short2DateTime(row, out);
  EXPECT_STREQ(out, "2024-01-02 03:04:05");
  EXPECT_EQ(out[20], 'Z');
  const uint8_t bytes[] = {24, 12, 31, 23, 59, 59};
  Byte2DateTime(bytes, out);
  EXPECT_STREQ(out, "2024-12-31 23:59:59");
  const uint8_t last[] = {255, 1, 1, 0, 0, 0};
  Byte2DateTime(last, out);
  EXPECT_STREQ(out, "2255-01-01 00:00:00");
}

TEST(Rows, Readers) {
  int16_t three[3];
  Time2Short("12:34:56", three);
  EXPECT_EQ(three[0], 12);
  EXPECT_EQ(three[1], 34);
  EXPECT_EQ(three[2], 56);
  Time2Short("1a:zz:5", three);
  EXPECT_EQ(three[0], 1);
  EXPECT_EQ(three[1], 0);
  EXPECT_EQ(three[2], 5);
  Time2Short("", three);
  EXPECT_EQ(three[0], 0);

  int16_t six[6];
  Datetime2Short("2024-13-45 99:99:99", six);
  EXPECT_EQ(std::vector<int16_t>(six, six + 6), (std::vector<int16_t>{2024, 13, 45, 99, 99, 99}));
  uint8_t b[6];
  Datetime2Byte("2024-12-31 23:59:59", b);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 6), (std::vector<uint8_t>{24, 12, 31, 23, 59, 59}));
  Datetime2Byte("1999-01-01 00:00:00", b);
  EXPECT_EQ(b[0], 255);
  Datetime2Byte("2300-01-01 00:00:00", b);
  EXPECT_EQ(b[0], 44);
}

TEST(Rows, ByteRowRoundTripForEveryYearByte) {
  for (int year = 2000; year <= 2255; ++year) {
    char text[20];
    const int16_t row[] = {static_cast<int16_t>(year), 7, 14, 9, 30, 45};
    Short2DateTime(row, text);
    uint8_t b[6];
    Datetime2Byte(text, b);
    char back[20];
    Byte2DateTime(b, back);
    ASSERT_STREQ(back, text);
  }
}

}  // namespace
