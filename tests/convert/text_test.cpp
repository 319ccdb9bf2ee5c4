/*
 * Checks the in-place trimming functions and the conversion between text and a digit code. The
 * helpers copy each case into a writable buffer, because these functions change their input, and
 * return the result as a string. Mode 1 encodes and mode 2 decodes, so the round-trip tests feed
 * the output of the first to the second.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "kwendel.h"

namespace {

std::string trim(const std::string &text) {
  char buf[128] = {};
  // The copy includes the NUL, so a case may have at most 127 characters here.
  std::memcpy(buf, text.c_str(), text.size() + 1);
  KW_MyTrim(buf);
  return buf;
}

std::string trim_zero(const std::string &text) {
  char buf[256] = {};
  std::memcpy(buf, text.c_str(), text.size() + 1);
  KW_TrimZero(buf);
  return buf;
}

std::string code_text(const std::string &text, int32_t mode) {
  char in[256] = {};
  std::memcpy(in, text.c_str(), text.size() + 1);
  char out[100];
  std::memset(out, 'Z', sizeof out);
  KW_AsciiConvert(mode, out, in);
  // The bounded length keeps the read inside the buffer even if no NUL was written among the 'Z'
  // characters.
  return std::string(out, strnlen(out, sizeof out));
}

// Cutting stops at the last letter or digit, so marks inside the text stay. The first character is
// kept whatever it is: three blanks become one. A byte above ASCII counts as no letter.
TEST(MyTrim, CutsTrailingNonAlphanumerics) {
  const std::pair<const char *, const char *> cases[] = {
      {"abc  ", "abc"}, {"abc.!?", "abc"}, {"12,3;", "12,3"}, {"a b", "a b"},   {"   ", " "},
      {"!", "!"},       {"x", "x"},        {"", ""},          {"ab\xE9", "ab"}, {"Z9", "Z9"}};
  for (const auto &c : cases) EXPECT_EQ(trim(c.first), c.second) << '"' << c.first << '"';
}

TEST(TrimZero, DropsLeadingZerosOfEachGroup) {
  const std::pair<const char *, const char *> cases[] = {{"007", "7"},
                                                         {"192.168.001.010", "192.168.1.10"},
                                                         {"10.0.0.1", "10...1"},
                                                         {"0", ""},
                                                         {"000", ""},
                                                         {"0.5", ".5"},
                                                         {"100", "100"},
                                                         {"12 34", "12"},
                                                         {" 12", ""},
                                                         {"1.00 x", "1."}};
  for (const auto &c : cases) EXPECT_EQ(trim_zero(c.first), c.second) << '"' << c.first << '"';
  EXPECT_EQ(trim_zero(std::string(150, '7')), std::string(99, '7'));  // cut to the work text
}

TEST(AsciiConvert, CodeShapeAndRefusals) {
  EXPECT_EQ(code_text("", 1), "18");
  // Characters below '0' (48) are refused, and one of them empties the whole result: '/' is 47.
  for (const char *refused : {"a b", "a-b", "a.b", "\x01", "ab/"})
    EXPECT_EQ(code_text(refused, 1), "");
  for (std::size_t k : {1, 2, 3, 38}) {
    const std::string code = code_text(std::string(k, 'A'), 1);
    // The tag takes two characters, each input character two digits, and each full pair adds one
    // dash. For 38 characters that is 2 + 76 + 19 = 97, which still fits in 100 with the NUL.
    EXPECT_EQ(code.size(), 2 + 2 * k + k / 2) << k;
    EXPECT_NE(code.back(), '-');
    EXPECT_EQ(code.compare(0, 2, "18"), 0);
  }
  EXPECT_EQ(code_text(std::string(60, 'A'), 1), "");  // would not fit the work text
  // Modes other than 1 and 2 give empty text.
  for (int32_t mode : {0, 3, -1}) EXPECT_EQ(code_text("ABC", mode), "");
}

TEST(AsciiConvert, TaggedCodeDecodesBack) {
  std::mt19937 rng(77);
  // A failed ASSERT leaves only this lambda, so the loops below go on with the next text.
  auto check = [](const std::string &text) {
    const std::string code = code_text(text, 1);
    ASSERT_FALSE(code.empty()) << text;
    ASSERT_EQ(code_text(code, 2), text);
    // The dashes are decoration: the decoder must give the same text when they are removed or
    // replaced by blanks.
    std::string bare, spaced;
    for (char c : code) {
      if (c != '-') bare += c;
      spaced += c == '-' ? ' ' : c;
    }
    ASSERT_EQ(code_text(bare, 2), text);
    ASSERT_EQ(code_text(spaced, 2), text);
  };
  // The codes 48 to 143 are taken in each pairing, 96 * 96 = 9216 texts.
  for (int a = 48; a < 144; ++a)
    for (int b = 48; b < 144; ++b) check(std::string{static_cast<char>(a), static_cast<char>(b)});
  for (int round = 0; round < 3000; ++round) {
    std::string text(1 + rng() % 38, '\0');
    for (char &c : text) c = static_cast<char>(48 + rng() % 96);
    check(text);
  }
}

TEST(AsciiConvert, DecodingRemovesTagFromInput) {
  char in[100] = {};
  std::strcpy(in, code_text("Hello", 1).c_str());
  const std::string code = in;
  char out[100];
  KW_AsciiConvert(2, out, in);
  EXPECT_STREQ(out, "Hello");
  // Decoding strips the tag from the caller's own buffer, so the input must be writable and is no
  // longer the same code afterwards.
  EXPECT_EQ(std::string(in), code.substr(2));
  EXPECT_EQ(code_text("18", 2), "");
  // A single digit behind the tag is no whole group, so nothing is decoded.
  EXPECT_EQ(code_text("185", 2), "");
}

TEST(AsciiConvert, UntaggedGroups) {
  // Groups that start with '0' or '1' have three characters, others two; each
  // character is the number plus the plain-form offset of the build.
  constexpr unsigned char offset = static_cast<unsigned char>(KW_DIGIT_OFFSET);
  auto ch = [](int n) { return static_cast<char>((n + offset) & 0xFF); };
  EXPECT_EQ(code_text("65", 2), std::string(1, ch(65)));
  EXPECT_EQ(code_text("100", 2), std::string(1, ch(100)));
  EXPECT_EQ(code_text("2199", 2), (std::string{ch(21), ch(99)}));
  // The first group is "001", and the last may be shorter than its three characters: "2" is read
  // as 2.
  EXPECT_EQ(code_text("0012", 2), (std::string{ch(1), ch(2)}));
  // Blanks and a sign start a group of three too, and strtol reads them.
  EXPECT_EQ(code_text("-12 +545", 2), (std::string{ch(-12), ch(5), ch(45)}));
  EXPECT_EQ(code_text("", 2), "");
}

}  // namespace
