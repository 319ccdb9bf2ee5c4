// Rows of date and time numbers: texts from them and back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kwendel.h"

namespace {

// The short time text takes seven bytes, five characters and two zeros, so byte 7 must stay
// untouched.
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
  // Neither number fits in two characters; only the seven-byte limit is checked, not the text.
  const int16_t wide[] = {12345, -999};
  Short2Time(wide, out);
  EXPECT_EQ(out[7], 'Z');

  const int16_t row[] = {2024, 1, 2, 3, 4, 5};
  std::memset(out, 'Z', sizeof out);
  Short2DateTime(row, out);
  EXPECT_STREQ(out, "2024-01-02 03:04:05");
  EXPECT_EQ(out[20], 'Z');
  // A byte row keeps the year as its distance from 2000, so 24 is 2024 and 255 is 2255, the last
  // year it can hold.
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
  // A field stops at its first non-digit, and one without digits reads as 0.
  Time2Short("1a:zz:5", three);
  EXPECT_EQ(three[0], 1);
  EXPECT_EQ(three[1], 0);
  EXPECT_EQ(three[2], 5);
  Time2Short("", three);
  EXPECT_EQ(three[0], 0);

  int16_t six[6];
  // Month 13, day 45 and 99:99:99 come through as written: this reader does not check ranges.
  Datetime2Short("2024-13-45 99:99:99", six);
  EXPECT_EQ(std::vector<int16_t>(six, six + 6), (std::vector<int16_t>{2024, 13, 45, 99, 99, 99}));
  uint8_t b[6];
  Datetime2Byte("2024-12-31 23:59:59", b);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 6), (std::vector<uint8_t>{24, 12, 31, 23, 59, 59}));
  // Only the low byte of year minus 2000 is kept: 1999 gives -1, stored as 255, and 2300 gives 300
  // - 256 = 44.
  Datetime2Byte("1999-01-01 00:00:00", b);
  EXPECT_EQ(b[0], 255);
  Datetime2Byte("2300-01-01 00:00:00", b);
  EXPECT_EQ(b[0], 44);
}

// These 256 years are the whole range of the year byte, so each value is written, read and written
// again.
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
