// Calls before the host ever set a default profile path. A program of its own:
// the default path cannot be cleared once set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kwendel.h"
#include "test_support.h"

namespace {

// No test in this program may call KW_SetIniPath_Ex, or the plain sections here could be accepted.
// How a refusal shows depends on the export: -1 from the number reads, an untouched buffer from
// the text reads, 0 from the hex calls and the lists.
TEST(BeforeDefaultPath, PlainSectionsAreRefused) {
  EXPECT_EQ(KW_Ini_GetInt_Ex("Main", "key"), -1);
  EXPECT_EQ(KW_Ini_GetLong_Ex("Main", "key"), -1);
  auto buf = kwtest::sentinel_bytes(16);
  KW_ReadIniString_Ex("Main", "key", reinterpret_cast<char *>(buf.data()), 16);
  EXPECT_TRUE(kwtest::untouched_from(buf.data(), 0, 16));
  // These two return nothing, so the sentinel bytes are the only evidence of refusal.
  KW_ReadIniEnc_Ex("Main", "key", buf.data(), 16);
  KW_ReadIniEnc_ExB3A7("Main", "key", buf.data(), 16);
  EXPECT_TRUE(kwtest::untouched_from(buf.data(), 0, 16));
  EXPECT_EQ(KW_ini_ReadHex_Ex("Main", "key", buf.data(), 16), 0);
  EXPECT_EQ(buf[0], 0);  // zeroed before the check
  // These four calls have no result to compare; the test only requires that they return.
  KW_WriteIniString_Ex("Main", "key", "v");
  KW_Ini_WriteInt_Ex("Main", "key", 1);
  KW_Ini_DeleteKey_Ex("Main", "key");
  KW_Ini_DeleteSection_Ex("Main");
  EXPECT_EQ(KW_ini_WriteHex_Ex("Main", "key", buf.data(), 2), 0);
  std::vector<char> out(300, 'Z');
  EXPECT_EQ(KW_GetSections_Ex(out.data(), ""), 0);
  EXPECT_EQ(KW_GetSections_Ex2(nullptr, out.data(), ""), 0);
  EXPECT_EQ(KW_GetAllKeys_Ex("Main", out.data(), 2), 0);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char c) { return c == 'Z'; }));
}

// With the file named in the argument, writing, reading and listing all work although no default
// path exists.
TEST(BeforeDefaultPath, FileAndSectionFormWorks) {
  kwtest::TempFile file(kwtest::unique_name("fresh"));
  const std::string arg = file.name() + "|Main";
  KW_Ini_WriteInt_Ex(arg.c_str(), "num", 42);
  EXPECT_EQ(KW_Ini_GetInt_Ex(arg.c_str(), "num"), 42);
  EXPECT_EQ(KW_Ini_GetLong_Ex(arg.c_str(), "num"), 42);
  std::vector<char> out(300, 'Z');
  EXPECT_EQ(KW_GetSections_Ex2(file.name().c_str(), out.data(), ""), 1);
  EXPECT_STREQ(out.data(), "Main");
  EXPECT_EQ(KW_GetAllKeys_Ex(arg.c_str(), out.data(), 2), 1);
  EXPECT_STREQ(out.data(), "num");
  // The value's text stands 50 bytes after the start of its key's name.
  EXPECT_STREQ(out.data() + 50, "42");
}

}  // namespace
