/*
 * Checks the number conversions: packed decimal, big-endian integers, and hex text with a prefix
 * or without. Most cases lie at the edges, where a value is too big for its field, a count is zero
 * or a text is too long, because callers see exactly which digits or bytes are kept there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kwendel.h"
#include "test_support.h"

namespace {

TEST(Bcd, BothWaysWithValuesAboveNinetyNine) {
  const std::uint8_t plain[] = {0, 9, 10, 59, 99, 100, 160, 255};
  // The tens go to the high half and the units to the low half, cut to a byte. 160 has 16 tens,
  // which shift out and leave 0x00. 255 has 25 tens and 5 units, 0x195, which leaves 0x95.
  const std::uint8_t packed[] = {0x00, 0x09, 0x10, 0x59, 0x99, 0xA0, 0x00, 0x95};
  std::uint8_t out[8];
  hex2BCD(plain, out, 8);
  EXPECT_EQ(0, std::memcmp(out, packed, 8));
  BCD2hex(packed, out, 5);
  EXPECT_EQ(0, std::memcmp(out, plain, 5));
  // Halves above 9 are not refused: the result is high * 10 + low, so 0xFF gives 150 + 15 = 165.
  const std::uint8_t odd[] = {0xA0, 0x95, 0xFF, 0x0A};
  BCD2hex(odd, out, 4);
  EXPECT_EQ(out[0], 100);
  EXPECT_EQ(out[1], 95);
  EXPECT_EQ(out[2], 165);
  EXPECT_EQ(out[3], 10);
  std::uint8_t in_place[] = {12, 34};
  // Input and output may be the same array, so each byte must be read before its place is written.
  hex2BCD(in_place, in_place, 2);
  EXPECT_EQ(in_place[0], 0x12);
  EXPECT_EQ(in_place[1], 0x34);
  for (int16_t count : {0, -1}) {
    auto sent = kwtest::sentinel_bytes(4);
    hex2BCD(plain, sent.data(), count);
    BCD2hex(plain, sent.data(), count);
    EXPECT_TRUE(kwtest::untouched_from(sent.data(), 0, 4));
  }
}

TEST(BigEndian, BothWays) {
  std::uint32_t v = 7;
  const std::uint8_t two[] = {0x12, 0x34}, five[] = {1, 2, 3, 4, 5};
  KW_Hex2LongBE(&v, two, 2);
  EXPECT_EQ(v, 0x1234u);
  KW_Hex2LongBE(&v, five, 5);
  // Only the last four bytes fit, so the leading 1 is shifted out.
  EXPECT_EQ(v, 0x02030405u);
  KW_Hex2LongBE(&v, five, 0);
  // An empty input stores 0 and does not keep the earlier value.
  EXPECT_EQ(v, 0u);
  auto out = kwtest::sentinel_bytes(8);
  KW_Long2HexBE(out.data(), 0x11223344, 4);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 4),
            (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44}));
  EXPECT_TRUE(kwtest::untouched_from(out.data(), 4, 8));
  out = kwtest::sentinel_bytes(8);
  KW_Long2HexBE(out.data(), 0x11223344, 2);
  // A width below four keeps the low-order bytes, and a larger one, as with 6 below, puts zeros in
  // front.
  EXPECT_EQ(out[0], 0x33);
  EXPECT_EQ(out[1], 0x44);
  EXPECT_TRUE(kwtest::untouched_from(out.data(), 2, 8));
  out = kwtest::sentinel_bytes(8);
  KW_Long2HexBE(out.data(), 0x11223344, 6);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 6),
            (std::vector<std::uint8_t>{0, 0, 0x11, 0x22, 0x33, 0x44}));
  out = kwtest::sentinel_bytes(8);
  KW_Long2HexBE(out.data(), 0x11223344, 0);
  EXPECT_TRUE(kwtest::untouched_from(out.data(), 0, 8));
}

// The width is a minimum and does not cut: 0x1234 at width 2 keeps its four digits. Widths of 3
// and -1 pad to just two.
TEST(Int2Str, WidthsAndPrefix) {
  struct Case {
    std::uint32_t value;
    const char *prefix;
    int32_t width;
    const char *text;
  } cases[] = {{0x1A, "0x", 4, "0x001A"},
               {0x1A, "0x", 3, "0x1A"},
               {0x1A, nullptr, 8, "0000001A"},
               {0x1234, nullptr, 2, "1234"},
               {0xFFFFFFFF, nullptr, 2, "FFFFFFFF"},
               {0, "", 6, "000000"},
               {0xAB, "v=", -1, "v=AB"}};
  for (const Case &c : cases) {
    char out[100];
    std::memset(out, 'Z', sizeof out);
    char *shared = Int2Str(out, c.value, c.prefix, c.width);
    EXPECT_STREQ(shared, c.text);
    EXPECT_STREQ(out, c.text);
  }
  EXPECT_STREQ(Int2Str(nullptr, 5, nullptr, 2), "05");
  const std::string long_prefix(500, 'p');
  char out[100];
  // The text is held to 99 characters and a NUL. The prefix gives way, 91 characters of it, so
  // that the eight digits stay whole.
  EXPECT_EQ(std::string(Int2Str(out, 0xFFFFFFFF, long_prefix.c_str(), 8)),
            std::string(91, 'p') + "FFFFFFFF");
}

// Text is read in pairs, and an odd length counts as if a zero stood in front: "123" is 0x0123. An
// x in second place drops the first two characters, whatever the first is. Nine or ten digits keep
// the last four bytes, while eleven give 0. A bad pair counts as zero in its place, so "12G4" is
// 0x1200.
TEST(Str2Int, TextList) {
  struct Case {
    const char *text;
    std::uint32_t value;
  } cases[] = {{"1234", 0x1234},
               {"0x1234", 0x1234},
               {"123", 0x123},
               {"0x123", 0x123},
               {"0x1", 1},
               {"", 0},
               {"0x", 0},
               {"1x", 0},
               {"FFFFFFFF", 0xFFFFFFFF},
               {"0xFFFFFFFF", 0xFFFFFFFF},
               {"12345678AB", 0x345678AB},
               {"123456789", 0x23456789},
               {"12345678901", 0},
               {"Zx1F", 0x1F},
               {"0X1f", 0x1F},
               {"12G4", 0x1200},
               {"-1", 0xFF}};
  for (const Case &c : cases) EXPECT_EQ(Str2Int(c.text), c.value) << c.text;
}

}  // namespace
