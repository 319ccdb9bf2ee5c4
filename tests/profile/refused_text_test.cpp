// Text that would add or change entries the caller did not name is refused by
// every writer before it reaches the file. Windows' own calls would write it
// raw, so under Wine these cases show that the library refuses it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kwendel.h"
#include "test_support.h"

namespace {

enum class Part { Section, Key, Value };

struct Case {
  const char *what;
  Part part;  // the argument that holds the bad text
  std::string section, key, value;
};

const Case kCases[] = {
    {"value that adds a section", Part::Value, "Main", "k1", "v\r\n[Evil]\r\ninj=1"},
    {"value with CR", Part::Value, "Main", "k1", "v\rw"},
    {"value with LF", Part::Value, "Main", "k1", "v\nw"},
    {"key that is a header", Part::Key, "Main", "[Evil]", "v"},
    {"key that is a header after a blank", Part::Key, "Main", " [Evil]", "v"},
    {"key with CR", Part::Key, "Main", "ab\rcd", "v"},
    {"key with LF", Part::Key, "Main", "ab\ncd", "v"},
    {"key ending in LF", Part::Key, "Main", "k1\n", "v"},
    {"key that adds a section", Part::Key, "Main", "k9\r\n[Evil]\r\ninj", "v"},
    {"key with =", Part::Key, "Main", "a=b", "v"},
    {"key that is a comment", Part::Key, "Main", ";x", "v"},
    {"key that is a comment after a tab", Part::Key, "Main", "\t;x", "v"},
    {"section with CR", Part::Section, "Ma\rin", "k1", "v"},
    {"section with LF", Part::Section, "Ma\nin", "k1", "v"},
    {"section ending in CRLF", Part::Section, "Main\r\n", "k1", "v"},
    {"section that opens another header", Part::Section, "Main]\r\n[Evil", "k1", "v"},
};

constexpr std::int32_t kNoResult = -1000;  // the export returns nothing
const std::uint8_t kBytes[] = {0x12, 0xAB};

std::int32_t Text(const char *arg, const char *key, const char *value) {
  KW_WriteIniString_Ex(arg, key, value);
  return kNoResult;
}
std::int32_t Int(const char *arg, const char *key, const char *) {
  KW_Ini_WriteInt_Ex(arg, key, 7);
  return kNoResult;
}
std::int32_t Long(const char *arg, const char *key, const char *) {
  KW_Ini_WriteLong_Ex(arg, key, -7);
  return kNoResult;
}
std::int32_t Hex(const char *arg, const char *key, const char *) {
  return KW_ini_WriteHex_Ex(arg, key, kBytes, 2);
}
std::int32_t First(const char *arg, const char *key, const char *) {
  KW_WriteIniEnc_Ex(arg, key, kBytes, 2);
  return kNoResult;
}
std::int32_t Second(const char *arg, const char *key, const char *) {
  KW_WriteIniEnc_ExB3A7(arg, key, kBytes, 2);
  return kNoResult;
}
std::int32_t LockInfoForm(const char *arg, const char *key, const char *) {
  KW_WriteIniEnc(arg, key, kBytes, 2);
  return kNoResult;
}
std::int32_t DeleteKey(const char *arg, const char *key, const char *) {
  KW_Ini_DeleteKey_Ex(arg, key);
  return kNoResult;
}
std::int32_t DeleteSection(const char *arg, const char *, const char *) {
  KW_Ini_DeleteSection_Ex(arg);
  return kNoResult;
}

struct Writer {
  const char *name;
  std::int32_t (*call)(const char *arg, const char *key, const char *value);
  std::int32_t refused_result;
  bool takes_key, takes_value;
  bool lockinfo;  // a plain section: LockInfo.dll, where no names are tested
};

const Writer kWriters[] = {
    {"KW_WriteIniString_Ex", Text, kNoResult, true, true, false},
    {"KW_Ini_WriteInt_Ex", Int, kNoResult, true, false, false},
    {"KW_Ini_WriteLong_Ex", Long, kNoResult, true, false, false},
    {"KW_ini_WriteHex_Ex", Hex, 0, true, false, false},
    {"KW_WriteIniEnc_Ex", First, kNoResult, true, false, false},
    {"KW_WriteIniEnc_ExB3A7", Second, kNoResult, true, false, false},
    {"KW_WriteIniEnc", LockInfoForm, kNoResult, true, false, false},
    {"KW_WriteIniEnc on LockInfo.dll", LockInfoForm, kNoResult, true, false, true},
    {"KW_Ini_DeleteKey_Ex", DeleteKey, kNoResult, true, false, false},
    {"KW_Ini_DeleteSection_Ex", DeleteSection, kNoResult, false, false, false},
};

bool Applies(const Writer &w, const Case &c) {
  return c.part == Part::Section || (c.part == Part::Key && w.takes_key) ||
         (c.part == Part::Value && w.takes_value);
}

const std::string kStored = "[Main]\r\nk1=old\r\n;x=c\r\n[Other]\r\nk2=x\r\n";

TEST(RefusedText, EveryWriterRefusesTextThatWouldInjectEntries) {
  kwtest::TempFile named(kwtest::unique_name("refused"));
  kwtest::TempFile lockinfo("LockInfo.dll");
  for (const Writer &w : kWriters) {
    const kwtest::TempFile &file = w.lockinfo ? lockinfo : named;
    auto arg = [&](const std::string &section) {
      return w.lockinfo ? section : file.name() + "|" + section;
    };
    for (const Case &c : kCases) {
      if (!Applies(w, c)) continue;
      SCOPED_TRACE(std::string(w.name) + ": " + c.what);
      kwtest::remove_file(file.path());
      EXPECT_EQ(w.call(arg(c.section).c_str(), c.key.c_str(), c.value.c_str()), w.refused_result);
      EXPECT_FALSE(kwtest::file_exists(file.path())) << "a refused write created the file";
      kwtest::write_file(file.path(), kStored);
      EXPECT_EQ(w.call(arg(c.section).c_str(), c.key.c_str(), c.value.c_str()), w.refused_result);
      EXPECT_EQ(kwtest::read_file(file.path()), kStored);
    }
    // The same writer with sound names does change the file.
    kwtest::write_file(file.path(), kStored);
    w.call(arg("Main").c_str(), "k1", "new");
    EXPECT_NE(kwtest::read_file(file.path()), kStored) << w.name << " wrote nothing";
  }
}

}  // namespace
