/*
 * Checks the functions that print bytes and numbers as text for dumps, C array source and
 * messages, and the simple byte scramblers. Outputs are filled with 'Z' first, so a write behind
 * the end shows up. Exact strings pin the layouts, and for long inputs a length worked out from
 * the layout takes their place. The scramblers are tried with each key on each byte value.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kwendel.h"
#include "test_support.h"

namespace {

std::string dump(const char *prefix, const std::vector<std::uint8_t> &bytes, const char *suffix,
                 const char *sep, uint32_t group) {
  std::vector<char> out(512, 'Z');
  KW_sprintfHex(out.data(), prefix, bytes.data(), static_cast<uint32_t>(bytes.size()), suffix, sep,
                group);
  const std::string text(out.data());
  EXPECT_EQ(out[text.size() + 1], 'Z') << "wrote past the NUL";
  return text;
}

TEST(SprintfHex, Lines) {
  const std::vector<std::uint8_t> five = {1, 2, 3, 4, 5};
  // No bytes still gives the 0x between prefix and suffix.
  EXPECT_EQ(dump("P:", {}, ";", ",", 2), "P:0x;");
  EXPECT_EQ(dump(nullptr, {0x01, 0xAB, 0x0C}, nullptr, nullptr, 0), "0x01AB0C");
  // The separator stands between bytes, and three blanks come before it when a group is full and
  // more bytes follow. A group size of 0 means no groups.
  EXPECT_EQ(dump(nullptr, five, nullptr, ",", 2), "0x01,02   ,03,04   ,05");
  EXPECT_EQ(dump(nullptr, five, nullptr, nullptr, 1), "0x01   02   03   04   05");
  EXPECT_EQ(dump("", five, "", "", 0), "0x0102030405");
  EXPECT_EQ(dump("[", {0xFF}, "]", " ", 1), "[0xFF]");
  // Length formula: p + 2 + 2n + s(n-1) + 3 floor((n-1)/g) + q.
  std::vector<std::uint8_t> many(37, 0x5A);
  // For 37 bytes there are 36 separators of two characters and 7 full groups with bytes after
  // them: 2 + 2 + 74 + 72 + 21 + 3 = 174.
  EXPECT_EQ(dump("ab", many, "xyz", "--", 5).size(), 2 + 2 + 74 + 2 * 36 + 3 * (36 / 5) + 3u);
}

TEST(SprintfINT32, NumberTexts) {
  const struct {
    // Decimal numbers are padded with a blank to two places. Any nonzero hex value selects 0x and
    // eight digits, so -1 shows its 32-bit pattern.
    int32_t value;
    int32_t hex;
    const char *text;
  } cases[] = {{5, 0, " 5"},          {-5, 0, "-5"},
               {123, 0, "123"},       {INT32_MIN, 0, "-2147483648"},
               {-1, 1, "0xFFFFFFFF"}, {255, 7, "0x000000FF"}};
  for (const auto &c : cases) {
    char out[40];
    std::memset(out, 'Z', sizeof out);
    KW_sprintfINT32(out, nullptr, c.value, nullptr, c.hex);
    EXPECT_STREQ(out, c.text);
    EXPECT_EQ(out[std::strlen(c.text) + 1], 'Z');
  }
  char out[40];
  KW_sprintfINT32(out, "n=", 7, " ms", 0);
  EXPECT_STREQ(out, "n= 7 ms");
}

TEST(StrcpyNbytes, CopyForms) {
  char out[32];
  std::strcpy(out, "old:");
  // With a prefix or suffix given, the text is added to what the output already holds, so that
  // must end in a NUL. The count of 100 stops at the end of the source.
  KW_strcpyNbytes(out, "<", "abcdef", 100, ">");
  EXPECT_STREQ(out, "old:<abcdef>");
  std::strcpy(out, "");
  KW_strcpyNbytes(out, "<", "abcdef", 0, ">");
  EXPECT_STREQ(out, "<>");
  std::strcpy(out, "x");
  KW_strcpyNbytes(out, nullptr, "abcdef", 3, "");  // an empty suffix appends too
  EXPECT_STREQ(out, "xabc");
  std::strcpy(out, "x");
  KW_strcpyNbytes(out, "p", "abcdef", 2, nullptr);  // prefix only: appends prefix and bytes
  EXPECT_STREQ(out, "xpab");

  std::memset(out, 'Z', sizeof out);
  // With both null the function overwrites instead of appending. It fills exactly count bytes,
  // padding with zeros once the source ends: "abc" and three zeros here.
  KW_strcpyNbytes(out, nullptr, "abc", 6, nullptr);
  EXPECT_EQ(std::string(out, 7), std::string("abc\0\0\0Z", 7));
  std::memset(out, 'Z', sizeof out);
  KW_strcpyNbytes(out, nullptr, "abcdef", 3, nullptr);
  EXPECT_EQ(std::string(out, 4), "abcZ") << "exactly count bytes, no NUL";
  std::vector<char> big(1100, 'Z');
  const std::string src(2000, 's');
  KW_strcpyNbytes(big.data(), nullptr, src.c_str(), 5000, nullptr);  // count cut to 999
  EXPECT_EQ(big[998], 's');
  EXPECT_EQ(big[999], 'Z');
}

std::string cstr(const std::vector<std::uint8_t> &bytes) {
  // A byte takes six characters and each line of sixteen adds three, so seven a byte is enough,
  // and 64 covers the braces and the NUL.
  std::vector<char> out(bytes.size() * 7 + 64, 'Z');
  char *shared = KW_sprintfToCstr(out.data(), bytes.data(), static_cast<int32_t>(bytes.size()));
  EXPECT_STREQ(shared, out.data());
  return shared;
}

TEST(ArrayText, Layout) {
  EXPECT_EQ(cstr({}), "{};");
  EXPECT_EQ(cstr({0xAB}), "{\\\r\n0xAB, };");
  // One brace, three characters of line break, 16 * 6 for the bytes and two to close: 102. A
  // seventeenth byte opens a new line and adds 3 + 6, giving 111.
  EXPECT_EQ(cstr(std::vector<std::uint8_t>(16, 1)).size(), 102u);
  const std::string seventeen = cstr(std::vector<std::uint8_t>(17, 2));
  EXPECT_EQ(seventeen.size(), 111u);
  EXPECT_EQ(seventeen.substr(seventeen.size() - 11), "\\\r\n0x02, };");
  // 10000 bytes fill 625 lines: 1 + 625 * 3 + 60000 + 2 = 61878.
  EXPECT_EQ(cstr(std::vector<std::uint8_t>(10000, 3)).size(), 61878u);
  EXPECT_STREQ(KW_sprintfToCstr(nullptr, nullptr, -4), "{};");
  std::vector<std::uint8_t> huge(20000, 4);
  EXPECT_EQ(std::strlen(KW_sprintfToCstr(nullptr, huge.data(), 20000)), 99993u);  // cut to 16,160
}

TEST(ArrayText, FromHexText) {
  const std::uint8_t bytes[] = {1, 2};
  // A text that is not empty wins over the bytes, even when it holds no whole pair. One character
  // therefore gives an empty array and not the two bytes.
  EXPECT_STREQ(KW_output_cstr("A", bytes, 2), "{};");
  EXPECT_STREQ(KW_output_cstr(nullptr, nullptr, 5), "");
  EXPECT_STREQ(KW_output_cstr("", bytes, 0), "");
  EXPECT_STREQ(KW_output_cstr("ff01", bytes, 2), "{\\\r\n0xFF, 0x01, };");
  // The odd last character is dropped.
  EXPECT_STREQ(KW_output_cstr("ff01a", nullptr, 0), "{\\\r\n0xFF, 0x01, };");
  EXPECT_STREQ(KW_output_cstr(nullptr, bytes, 2), "{\\\r\n0x01, 0x02, };");
  const std::string long_hex(30000, 'e');  // first 20,000 characters used
  EXPECT_EQ(std::strlen(KW_output_cstr(long_hex.c_str(), nullptr, 0)), 61878u);
  std::vector<std::uint8_t> many(12000, 9);
  // Bytes are cut to 10000 as well, which is why the length equals that of the 20,000 characters
  // above.
  EXPECT_EQ(std::strlen(KW_output_cstr(nullptr, many.data(), 12000)), 61878u);
}

TEST(Scramblers, EveryKeyAndByteComesBack) {
  std::uint8_t all[256];
  for (int key = 0; key < 256; ++key) {
    for (int b = 0; b < 256; ++b) all[b] = static_cast<std::uint8_t>(b);
    const auto k = static_cast<std::uint8_t>(key);
    KW_SimpleEncrypt(all, 256, k);
    bool seen[256] = {};
    // 256 inputs that reach 256 different values leave no two alike, which decoding depends on.
    for (std::uint8_t v : all) seen[v] = true;
    ASSERT_TRUE(std::all_of(seen, seen + 256, [](bool s) { return s; })) << "not one-to-one";
    // The key is added first and then XORed, with the sum cut to a byte in between. For key 100,
    // 200 + 100 wraps to 44, and 44 ^ 100 is 72.
    ASSERT_EQ(all[200], static_cast<std::uint8_t>(static_cast<std::uint8_t>(200 + key) ^ key));
    KW_SimpleDecrypt(all, 256, k);
    for (int b = 0; b < 256; ++b) ASSERT_EQ(all[b], b);
    // The two also cancel in the opposite order, and XOR undoes itself when applied twice.
    KW_SimpleDecrypt(all, 256, k);
    KW_SimpleEncrypt(all, 256, k);
    KW_SimpleXOR(all, 256, k);
    KW_SimpleXOR(all, 256, k);
    for (int b = 0; b < 256; ++b) ASSERT_EQ(all[b], b);
  }
  std::uint8_t block[] = {1, 2, 3};
  // Key 0 adds nothing and flips nothing, so the block stays as it was.
  KW_SimpleEncrypt(block, 3, 0);
  KW_SimpleXOR(block, 3, 0);
  EXPECT_EQ(block[2], 3);
  // A length of zero must not touch the pointer.
  KW_SimpleXOR(nullptr, 0, 0x55);
  std::vector<std::uint8_t> whole(100, 0x77), pieces = whole;
  KW_SimpleEncrypt(whole.data(), 100, 0x99);
  // Each byte depends only on itself and the key, not on its position, so a block may be handled
  // in pieces of any size.
  KW_SimpleEncrypt(pieces.data(), 37, 0x99);
  KW_SimpleEncrypt(pieces.data() + 37, 63, 0x99);
  EXPECT_EQ(whole, pieces);
}

}  // namespace
