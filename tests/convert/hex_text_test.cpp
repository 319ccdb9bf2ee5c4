/*
 * Checks the conversion of bytes to upper-case hex text and back, along with a byte search.
 * Decoding is compared with strtol on each pair of characters and encoding with printf, so the
 * fast paths must give the same results as the simple definitions. Sentinel bytes behind the
 * outputs show any write past the promised length. Fixed tables pin the odd inputs, and random
 * data then covers lengths and alignments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "convert/hex_text.h"
#include "kwendel.h"
#include "test_support.h"

namespace {

// The group rule by its definition: strtol base 16 of the two characters alone.
std::uint8_t reference_group(char a, char b) {
  const char text[3] = {a, b, '\0'};
  // The cast keeps the low byte of a negative result: "-F" reads as -15 and becomes 0xF1.
  return static_cast<std::uint8_t>(std::strtol(text, nullptr, 16));
}

TEST(Hex2Char, WritesUpperCasePairsAndNul) {
  const std::uint8_t bytes[] = {0x00, 0x1F, 0xAB, 0xFF};
  auto out = kwtest::sentinel_bytes(16);
  Hex2Char(bytes, reinterpret_cast<char *>(out.data()), 4);
  EXPECT_STREQ(reinterpret_cast<char *>(out.data()), "001FABFF");
  // Four bytes make eight digits and a NUL, so writing must stop at index 9.
  EXPECT_TRUE(kwtest::untouched_from(out.data(), 9, out.size()));
  // A zero or negative count still ends the text: the NUL is written and nothing else.
  for (int count : {0, -3}) {
    out = kwtest::sentinel_bytes(4);
    Hex2Char(bytes, reinterpret_cast<char *>(out.data()), count);
    EXPECT_EQ(out[0], 0);
    EXPECT_TRUE(kwtest::untouched_from(out.data(), 1, out.size()));
  }
}

TEST(Hex2Char, CountAboveLimitIsCut) {
  std::vector<std::uint8_t> bytes(40000, 0x5C);
  // The count is cut to 32767, so 65534 digits and a NUL are expected, with eight guard characters
  // behind them.
  std::vector<char> out(2 * 32767 + 1 + 8, 'Z');
  Hex2Char(bytes.data(), out.data(), 40000);
  EXPECT_EQ(std::strlen(out.data()), 2u * 32767);
  EXPECT_EQ(out[2 * 32767 + 1], 'Z');
}

TEST(Hex2CharRet, ReturnsSharedBufferAndCopies) {
  const std::uint8_t bytes[] = {0xDE, 0xAD};
  char *shared = Hex2Char_ret(bytes, nullptr, 2);
  EXPECT_STREQ(shared, "DEAD");
  char out[8];
  std::memset(out, 'Z', sizeof out);
  // Both calls return the same buffer, so the next call overwrites the text of the last one. A
  // caller who needs to keep it passes an output of its own.
  EXPECT_EQ(Hex2Char_ret(bytes, out, 2), shared);
  EXPECT_STREQ(out, "DEAD");
  EXPECT_EQ(out[5], 'Z');
}

TEST(Str2Hex, GroupRuleTable) {
  // Each pair is read as strtol reads it: leading blanks and a sign are accepted, and reading
  // stops at the first character that is no digit. So "A?" is 0x0A, "G1" is 0 and "-1" wraps to
  // 0xFF.
  struct Case {
    const char *text;
    std::uint8_t byte;
  } cases[] = {{"7f", 0x7F}, {"7F", 0x7F}, {"a0", 0xA0}, {"A?", 0x0A},  {"3 ", 0x03}, {" F", 0x0F},
               {"+F", 0x0F}, {"-1", 0xFF}, {"-F", 0xF1}, {"0x", 0x00},  {"0X", 0x00}, {"G1", 0x00},
               {"1G", 0x01}, {"x5", 0x00}, {"- ", 0x00}, {"\t7", 0x07}, {"  ", 0x00}, {"++", 0x00}};
  for (const Case &c : cases) {
    std::uint8_t out[2] = {kwtest::kSentinel, kwtest::kSentinel};
    Str2Hex(c.text, out, 2);
    EXPECT_EQ(out[0], c.byte) << '"' << c.text << '"';
    EXPECT_EQ(out[1], kwtest::kSentinel);
  }
}

TEST(Str2Hex, CountDecidesWhatIsRead) {
  auto out = kwtest::sentinel_bytes(4);
  // The count is in characters, not bytes: six of them give three bytes.
  Str2Hex("1a2B4c", out.data(), 6);
  EXPECT_EQ(out[0], 0x1A);
  EXPECT_EQ(out[1], 0x2B);
  EXPECT_EQ(out[2], 0x4C);
  EXPECT_TRUE(kwtest::untouched_from(out.data(), 3, 4));
  out = kwtest::sentinel_bytes(4);
  // The fifth character has no partner and is dropped, so only two bytes are written.
  Str2Hex("1a2B4c", out.data(), 5);
  EXPECT_EQ(out[1], 0x2B);
  EXPECT_TRUE(kwtest::untouched_from(out.data(), 2, 4));
  // With fewer than two characters there is no whole group, and the output is left alone.
  for (int16_t count : {1, 0, -4}) {
    out = kwtest::sentinel_bytes(4);
    Str2Hex("1a2B", out.data(), count);
    EXPECT_TRUE(kwtest::untouched_from(out.data(), 0, 4));
  }
}

TEST(HexFastPaths, MatchReferenceOverMixedRandomText) {
  std::mt19937 rng(1234);
  const char digits[] = "0123456789abcdefABCDEF";
  for (int round = 0; round < 2000; ++round) {
    const std::size_t groups = rng() % 300;
    std::string text(2 * groups, '\0');
    // About three characters in four are digits, and the rest can be any byte, NUL included. A NUL
    // ends only its own group, since the count decides how far the text is read. The modulus 22
    // leaves out the NUL that ends the digit array.
    for (char &c : text) c = (rng() % 4) ? digits[rng() % 22] : static_cast<char>(rng() % 256);
    std::vector<std::uint8_t> got(groups + 1, kwtest::kSentinel);
    Str2Hex(text.data(), got.data(), static_cast<int16_t>(text.size()));
    for (std::size_t i = 0; i < groups; ++i)
      ASSERT_EQ(got[i], reference_group(text[2 * i], text[2 * i + 1])) << "group " << i;
    ASSERT_EQ(got[groups], kwtest::kSentinel);
  }
  // Every alignment of input and output around the sixteen-byte steps.
  std::vector<std::uint8_t> pool(64 + 16);
  for (auto &b : pool) b = static_cast<std::uint8_t>(rng());
  for (std::size_t in_align = 0; in_align < 16; ++in_align)
    for (std::size_t out_align = 0; out_align < 4; ++out_align)
      for (std::size_t n = 0; n <= 64; ++n) {
        // The last element is a guard behind the NUL, at out_align + 2n + 1.
        std::vector<char> out(2 * n + 1 + out_align + 1, 'Z');
        Hex2Char(pool.data() + in_align, out.data() + out_align, static_cast<int32_t>(n));
        std::string expected;
        char pair[3];
        for (std::size_t i = 0; i < n; ++i) {
          std::snprintf(pair, sizeof pair, "%02X", pool[in_align + i]);
          expected += pair;
        }
        ASSERT_EQ(std::string(out.data() + out_align), expected) << n << " at " << in_align;
        ASSERT_EQ(out[out_align + 2 * n + 1], 'Z');
        std::vector<std::uint8_t> back(n + 1, kwtest::kSentinel);
        // The decoder reads from the same shifted address, so its input alignment varies too.
        Str2Hex(out.data() + out_align, back.data(), static_cast<int16_t>(2 * n));
        ASSERT_TRUE(std::equal(back.begin(), back.begin() + n, pool.begin() + in_align));
        ASSERT_EQ(back[n], kwtest::kSentinel);
      }
  // Encode then decode gives the bytes back, and the text is the sprintf form.
  for (int round = 0; round < 200; ++round) {
    // At most 499 bytes give 998 characters, well within the 16-bit count of the decoder.
    std::vector<std::uint8_t> bytes(rng() % 500);
    for (auto &b : bytes) b = static_cast<std::uint8_t>(rng());
    std::string text(2 * bytes.size() + 1, '\0');
    Hex2Char(bytes.data(), &text[0], static_cast<int32_t>(bytes.size()));
    std::string expected;
    char pair[3];
    for (auto b : bytes) {
      std::snprintf(pair, sizeof pair, "%02X", b);
      expected += pair;
    }
    ASSERT_EQ(std::string(text.c_str()), expected);
    std::vector<std::uint8_t> back(bytes.size());
    Str2Hex(text.c_str(), back.data(), static_cast<int16_t>(2 * bytes.size()));
    ASSERT_EQ(back, bytes);
  }
}

TEST(FindChar, PositionOrMinusOne) {
  const std::uint8_t bytes[] = {'a', 'b', 0, 'c'};
  EXPECT_EQ(FindChar(bytes, 'c', 4), 3);
  // The search runs by count, so a zero byte is an ordinary value that can be found and does not
  // end it.
  EXPECT_EQ(FindChar(bytes, 0, 4), 2);
  EXPECT_EQ(FindChar(bytes, 'z', 4), -1);
  // With a count of zero or less the pointer is not read, so null is accepted.
  EXPECT_EQ(FindChar(nullptr, 'a', 0), -1);
  EXPECT_EQ(FindChar(nullptr, 'a', -5), -1);
}

}  // namespace
