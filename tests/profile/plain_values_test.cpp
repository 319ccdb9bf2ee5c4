// Text and number entries through the exports.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kwendel.h"
#include "profile_file.h"
#include "test_support.h"

namespace {

using kwtest::ProfileFile;

// Every read goes into a buffer prefilled with 'Z', so a 'Z' that remains shows a byte the export
// did not write.
TEST_F(ProfileFile, ReadStringSizes) {
  KW_WriteIniString_Ex(arg().c_str(), "key", "abcdefgh");
  char buf[8];
  std::memset(buf, 'Z', sizeof buf);
  // Size 0 leaves no room even for a terminator, so the export must not touch the buffer.
  KW_ReadIniString_Ex(arg().c_str(), "key", buf, 0);
  EXPECT_EQ(std::string(buf, 8), "ZZZZZZZZ");
  KW_ReadIniString_Ex(arg().c_str(), "key", buf, 5);
  // Size 5 holds four characters and the terminator. The 'Z' at index 5 is the first byte outside
  // the size given.
  EXPECT_EQ(std::string(buf, 6), std::string("abcd\0Z", 6));
  std::memset(buf, 'Z', sizeof buf);
  // A missing key still clears all five bytes, so a caller never sees text left over from an
  // earlier read.
  KW_ReadIniString_Ex(arg().c_str(), "missing", buf, 5);
  EXPECT_EQ(std::string(buf, 6), std::string("\0\0\0\0\0Z", 6));
  std::memset(buf, 'Z', sizeof buf);
  KW_ReadIniString_Ex(arg().c_str(), "k", buf, 5);  // one-character key: refused
  EXPECT_EQ(std::string(buf, 8), "ZZZZZZZZ");
}

// The bytes past the value are zeroed up to the size given, and none beyond.
TEST_F(ProfileFile, ReadZeroesTheWholeSizeGiven) {
  KW_WriteIniString_Ex(arg().c_str(), "key", "abcdefgh");
  for (std::uint32_t size : {1u, 9u, 31u, 32u, 33u, 64u, 100u, 257u, 1024u, 1025u, 3000u}) {
    // The eight extra bytes are a guard zone that must still hold 'Z' after the read.
    std::vector<char> buf(size + 8, 'Z');
    KW_ReadIniString_Ex(arg().c_str(), "key", buf.data(), size);
    // The size counts the terminator, so at most size - 1 characters fit: size 1 gives n = 0, size
    // 9 gives the whole value, n = 8, and size 31 gives n = 8 followed by 23 zero bytes.
    const std::size_t n = size - 1 < 8 ? size - 1 : 8;
    EXPECT_EQ(std::string(buf.data(), buf.size()),
              std::string("abcdefgh", n) + std::string(size - n, '\0') + std::string(8, 'Z'))
        << size;
  }
}

TEST_F(ProfileFile, WritesAndNumbers) {
  // This has to come before the other writes, because the check below relies on the file not
  // existing yet.
  KW_WriteIniString_Ex(arg().c_str(), "key", "");
  EXPECT_FALSE(kwtest::file_exists(file.path())) << "an empty value must write nothing";
  KW_Ini_WriteInt_Ex(arg().c_str(), "min", INT32_MIN);
  KW_Ini_WriteLong_Ex(arg().c_str(), "zero", 0);
  KW_Ini_WriteLong_Ex(arg().c_str(), "max", INT32_MAX);
  EXPECT_EQ(read("Main", "min"), "-2147483648");
  EXPECT_EQ(read("Main", "zero"), "0");
  EXPECT_EQ(KW_Ini_GetInt_Ex(arg().c_str(), "min"), INT32_MIN);
  EXPECT_EQ(KW_Ini_GetLong_Ex(arg().c_str(), "max"), INT32_MAX);
  // A number is read from the leading digits, with an optional sign, and stops at the first other
  // character. Values outside 32 bits are clamped to the nearest limit, and text without a leading
  // number reads as 0.
  const std::pair<const char *, int32_t> long_cases[] = {{"42xyz", 42},
                                                         {"99999999999", INT32_MAX},
                                                         {"-99999999999", INT32_MIN},
                                                         {"-7", -7},
                                                         {"abc", 0},
                                                         {"+15", 15}};
  for (const auto &c : long_cases) {
    KW_WriteIniString_Ex(arg().c_str(), "text", c.first);
    EXPECT_EQ(KW_Ini_GetLong_Ex(arg().c_str(), "text"), c.second) << c.first;
  }
  EXPECT_EQ(KW_Ini_GetLong_Ex(arg().c_str(), "missing"), 0);
  EXPECT_EQ(KW_Ini_GetInt_Ex(arg().c_str(), "missing"), 0);
  // Key names of 1 and 61 characters are refused with -1, unlike a well-formed key that is merely
  // missing, which gives 0.
  for (const std::string &bad : {std::string("k"), std::string(61, 'k')}) {
    EXPECT_EQ(KW_Ini_GetInt_Ex(arg().c_str(), bad.c_str()), -1);
    EXPECT_EQ(KW_Ini_GetLong_Ex(arg().c_str(), bad.c_str()), -1);
  }
  // Sixty characters is still accepted for both section and key, so the answer is the 0 of a
  // missing entry and not the -1 of a refusal.
  EXPECT_EQ(KW_Ini_GetInt_Ex(arg(std::string(60, 's')).c_str(), std::string(60, 'k').c_str()), 0);
}

TEST_F(ProfileFile, BlankBeforeNumberIsSkipped) {
  // The bytes are put in the file directly, so the blanks after '=' are sure to be there when the
  // number is read.
  kwtest::write_file(file.path(), "[Main]\r\nnn=  -7\r\n");
  EXPECT_EQ(KW_Ini_GetLong_Ex(arg().c_str(), "nn"), -7);
}

TEST_F(ProfileFile, DeleteKeyAndSection) {
  KW_WriteIniString_Ex(arg().c_str(), "one", "1");
  KW_WriteIniString_Ex(arg().c_str(), "two", "2");
  KW_WriteIniString_Ex(arg("x").c_str(), "k", "refused");  // one-character section
  // The section has to be appended by hand because the writer above refused it. The old contents
  // are read in full before write_file truncates the file, since arguments are evaluated before
  // the call.
  kwtest::write_file(file.path(), kwtest::read_file(file.path()) + "[x]\r\nkk=3\r\n");
  KW_Ini_DeleteKey_Ex(arg().c_str(), "one");
  EXPECT_EQ(read("Main", "one"), "");
  EXPECT_EQ(read("Main", "two"), "2");
  KW_Ini_DeleteSection_Ex(arg("x").c_str());  // any section length is taken here
  EXPECT_EQ(kwtest::read_file(file.path()).find("[x]"), std::string::npos);
  KW_Ini_DeleteSection_Ex(arg().c_str());
  EXPECT_EQ(read("Main", "two"), "");
}

TEST_F(ProfileFile, DefaultPathServesPlainSections) {
  kwtest::TempFile dflt(kwtest::unique_name("default"));
  // The default path stays set for the rest of the process, even after this file is deleted. The
  // other tests here name their file in each argument and so do not depend on it.
  ASSERT_EQ(KW_SetIniPath_Ex(dflt.name().c_str()), 1);
  // Both files get the same section and key with different values, so a mix-up between the two
  // paths would show in the text read back.
  KW_WriteIniString_Ex("Main", "key", "in default");
  KW_WriteIniString_Ex(arg().c_str(), "key", "in named");
  char buf[32] = {};
  KW_ReadIniString_Ex("Main", "key", buf, sizeof buf);
  EXPECT_STREQ(buf, "in default");
  EXPECT_EQ(read("Main", "key"), "in named");
}

TEST_F(ProfileFile, RandomRoundTripAgainstModel) {
  // The fixed seed repeats the same names and operations on each run, so a failure can be
  // reproduced.
  std::mt19937 rng(31);
  // Characters that the writers refuse in names, such as '=', '[', ';' and line breaks, must stay
  // out of this set, or the model would record writes that never happened.
  const char name_chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-";
  auto name = [&](std::size_t max) {
    // Lengths run from 2 to max: for max 20, rng() % 19 adds 0 to 18. One-character names would be
    // refused.
    std::string n(2 + rng() % (max - 1), 'a');
    for (char &c : n) c = name_chars[rng() % (sizeof name_chars - 1)];
    return n;
  };
  // Names match without regard to case, so "Ab" and "aB" must share one model entry.
  std::map<std::pair<std::string, std::string>, std::string> model;  // lower-case names
  auto lower = [](std::string s) {
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::vector<std::string> sections, keys;
  for (int i = 0; i < 5; ++i) sections.push_back(name(20));
  for (int i = 0; i < 30; ++i) keys.push_back(name(40));
  for (int op = 0; op < 300; ++op) {
    const std::string &s = sections[rng() % sections.size()], &k = keys[rng() % keys.size()];
    if (rng() % 5 == 0) {
      KW_Ini_DeleteKey_Ex(arg(s).c_str(), k.c_str());
      model.erase({lower(s), lower(k)});
    } else {
      // Lengths run from 1 to 60, as an empty value would write nothing, and all of them fit the
      // 200 bytes that read() asks for. The characters run from '!' to '~', without blanks.
      std::string v(1 + rng() % 60, 'x');
      for (char &c : v) c = static_cast<char>('!' + rng() % 94);
      if (v.front() == '"' || v.front() == '\'') v.front() = 'q';  // quotes are stripped on read
      KW_WriteIniString_Ex(arg(s).c_str(), k.c_str(), v.c_str());
      model[{lower(s), lower(k)}] = v;
    }
  }
  for (const std::string &s : sections)
    for (const std::string &k : keys) {
      // Every pair is checked, also those never written or since deleted, which must read as
      // empty.
      auto it = model.find({lower(s), lower(k)});
      ASSERT_EQ(read(s, k.c_str()), it == model.end() ? "" : it->second) << s << "/" << k;
    }
}

}  // namespace
