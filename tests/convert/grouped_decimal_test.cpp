/*
 * Checks the text form in which eight bytes become three decimal digits each, joined in pairs by
 * dashes, and the parser that reads it back. Fixed examples pin the layout and the refusals, then
 * random blocks go through both directions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "kwendel.h"

namespace {

TEST(Hex2StrEx, GroupedDecimalText) {
  const std::uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  char out[32];
  std::memset(out, 'Z', sizeof out);
  Hex2StrEx(a, out);
  EXPECT_STREQ(out, "001002-003004-005006-007008");
  // 24 digits, three dashes and the NUL fill indexes 0 to 27, so index 28 must be untouched.
  EXPECT_EQ(out[28], 'Z');
  const std::uint8_t ff[8] = {255, 255, 255, 255, 255, 255, 255, 255};
  Hex2StrEx(ff, out);
  EXPECT_STREQ(out, "255255-255255-255255-255255");
}

TEST(StrEx2Hex, ReadsTwentyFourDigitsOrNothing) {
  std::uint8_t out[8];
  StrEx2Hex("001002-003004-005006-007008", out);
  const std::uint8_t want[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(0, std::memcmp(out, want, 8));
  StrEx2Hex("001 002 003 004 005 006 007 008", out);
  EXPECT_EQ(0, std::memcmp(out, want, 8));
  StrEx2Hex("999000000000000000000000", out);
  // A group above 255 keeps its low byte: 999 is 3 * 256 + 231, and 231 is 0xE7.
  EXPECT_EQ(out[0], 0xE7);
  // One digit short, one too many, and 24 good digits in a text of 100 characters. Each must clear
  // all eight bytes.
  const std::string refused[] = {std::string(23, '1'), std::string(25, '1'),
                                 "001002003004005006007008" + std::string(76, '-')};
  for (const std::string &text : refused) {
    std::memset(out, 0x5A, 8);
    StrEx2Hex(text.c_str(), out);
    EXPECT_EQ(0, std::memcmp(out, "\0\0\0\0\0\0\0\0", 8)) << text;
  }
  std::mt19937 rng(5);
  for (int i = 0; i < 500; ++i) {
    std::uint8_t in[8], back[8];
    for (auto &b : in) b = static_cast<std::uint8_t>(rng());
    char text[28];
    Hex2StrEx(in, text);
    StrEx2Hex(text, back);
    ASSERT_EQ(0, std::memcmp(in, back, 8));
  }
}

}  // namespace
