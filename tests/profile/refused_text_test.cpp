// Text that would add or change entries the caller did not name is refused by
// every writer before it reaches the file. Windows' own calls would write it
// raw, so under Wine these cases show that the library refuses it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kwendel.h"
#include "test_support.h"

namespace {

enum class Part { kSection, kKey, kValue };

// The three strings are passed to the writer together, and `part` tells which one is meant to
// cause the refusal.
struct Case {
  const char *what;
  Part part;  // the argument that holds the bad text
  std::string section, key, value;
};

// Each row has just one bad argument, so a refusal can be pinned to it. Written raw, the first row
// would leave k1=v and then a new section [Evil] holding inj=1. A new row must keep its other two
// arguments acceptable.
const Case kCases[] = {
    {"value that adds a section", Part::kValue, "Main", "k1", "v\r\n[Evil]\r\ninj=1"},
    {"value with CR", Part::kValue, "Main", "k1", "v\rw"},
    {"value with LF", Part::kValue, "Main", "k1", "v\nw"},
    {"key that is a header", Part::kKey, "Main", "[Evil]", "v"},
    {"key that is a header after a blank", Part::kKey, "Main", " [Evil]", "v"},
    {"key with CR", Part::kKey, "Main", "ab\rcd", "v"},
    {"key with LF", Part::kKey, "Main", "ab\ncd", "v"},
    {"key ending in LF", Part::kKey, "Main", "k1\n", "v"},
    {"key that adds a section", Part::kKey, "Main", "k9\r\n[Evil]\r\ninj", "v"},
    {"key with =", Part::kKey, "Main", "a=b", "v"},
    {"key that is a comment", Part::kKey, "Main", ";x", "v"},
    {"key that is a comment after a tab", Part::kKey, "Main", "\t;x", "v"},
    {"section with CR", Part::kSection, "Ma\rin", "k1", "v"},
    {"section with LF", Part::kSection, "Ma\nin", "k1", "v"},
    {"section ending in CRLF", Part::kSection, "Main\r\n", "k1", "v"},
    {"section that opens another header", Part::kSection, "Main]\r\n[Evil", "k1", "v"},
};

// The adapters of void exports return this value so that all writers fit one signature. Comparing
// it with refused_result proves nothing for them; the state of the file is the real check.
constexpr std::int32_t kNoResult = -1000;  // the export returns nothing
const std::uint8_t kBytes[] = {0x12, 0xAB};

// The adapters below give each export the same three text arguments and leave the ones it does not
// take unnamed. Numbers and bytes are fixed, since only the names are under test there.
std::int32_t write_text(const char *arg, const char *key, const char *value) {
  KW_WriteIniString_Ex(arg, key, value);
  return kNoResult;
}
std::int32_t write_int(const char *arg, const char *key, const char *) {
  KW_Ini_WriteInt_Ex(arg, key, 7);
  return kNoResult;
}
std::int32_t write_long(const char *arg, const char *key, const char *) {
  KW_Ini_WriteLong_Ex(arg, key, -7);
  return kNoResult;
}
// This is the one adapter that passes on its export's own result, which must be 0 on refusal.
std::int32_t write_hex(const char *arg, const char *key, const char *) {
  return KW_ini_WriteHex_Ex(arg, key, kBytes, 2);
}
std::int32_t write_first(const char *arg, const char *key, const char *) {
  KW_WriteIniEnc_Ex(arg, key, kBytes, 2);
  return kNoResult;
}
std::int32_t write_second(const char *arg, const char *key, const char *) {
  KW_WriteIniEnc_ExB3A7(arg, key, kBytes, 2);
  return kNoResult;
}
// It serves two rows of kWriters: once with the "file|section" form and once with a plain section.
std::int32_t write_lock_info_form(const char *arg, const char *key, const char *) {
  KW_WriteIniEnc(arg, key, kBytes, 2);
  return kNoResult;
}
std::int32_t delete_key(const char *arg, const char *key, const char *) {
  KW_Ini_DeleteKey_Ex(arg, key);
  return kNoResult;
}
std::int32_t delete_section(const char *arg, const char *, const char *) {
  KW_Ini_DeleteSection_Ex(arg);
  return kNoResult;
}

// One row for each way of writing. The two takes_ flags must match what the adapter really passes
// on, because applies() picks the cases by them.
struct Writer {
  const char *name;
  std::int32_t (*call)(const char *arg, const char *key, const char *value);
  std::int32_t refused_result;
  bool takes_key, takes_value;
  bool lockinfo;  // a plain section: LockInfo.dll, where no names are tested
};

const Writer kWriters[] = {
    {"KW_WriteIniString_Ex", write_text, kNoResult, true, true, false},
    {"KW_Ini_WriteInt_Ex", write_int, kNoResult, true, false, false},
    {"KW_Ini_WriteLong_Ex", write_long, kNoResult, true, false, false},
    {"KW_ini_WriteHex_Ex", write_hex, 0, true, false, false},
    {"KW_WriteIniEnc_Ex", write_first, kNoResult, true, false, false},
    {"KW_WriteIniEnc_ExB3A7", write_second, kNoResult, true, false, false},
    {"KW_WriteIniEnc", write_lock_info_form, kNoResult, true, false, false},
    {"KW_WriteIniEnc on LockInfo.dll", write_lock_info_form, kNoResult, true, false, true},
    {"KW_Ini_DeleteKey_Ex", delete_key, kNoResult, true, false, false},
    {"KW_Ini_DeleteSection_Ex", delete_section, kNoResult, false, false, false},
};

// Section cases go to every writer, the others only to writers that use the argument. Without this
// filter write_int would be given a bad value, ignore it, write 7 under the good key k1 and fail
// the test.
bool applies(const Writer &w, const Case &c) {
  return c.part == Part::kSection || (c.part == Part::kKey && w.takes_key) ||
         (c.part == Part::kValue && w.takes_value);
}

// The entries are picked so that damage shows: k1 could be overwritten or deleted, the line ;x=c
// could be hit by the key ";x", and [Other] reveals changes outside the named section.
const std::string kStored = "[Main]\r\nk1=old\r\n;x=c\r\n[Other]\r\nk2=x\r\n";

// Each case runs twice, first with no file and then on the stored one, because a refusal must
// neither create a file nor alter one.
TEST(RefusedText, EveryWriterRefusesTextThatWouldInjectEntries) {
  kwtest::TempFile named(kwtest::unique_name("refused"));
  // The name is fixed, not unique, because a plain section given to KW_WriteIniEnc leads to this
  // file.
  kwtest::TempFile lockinfo("LockInfo.dll");
  for (const Writer &w : kWriters) {
    const kwtest::TempFile &file = w.lockinfo ? lockinfo : named;
    auto arg = [&](const std::string &section) {
      return w.lockinfo ? section : file.name() + "|" + section;
    };
    for (const Case &c : kCases) {
      if (!applies(w, c)) continue;
      SCOPED_TRACE(std::string(w.name) + ": " + c.what);
      // The previous case left kStored on disk, so it has to go before the check that nothing is
      // created.
      kwtest::remove_file(file.path());
      EXPECT_EQ(w.call(arg(c.section).c_str(), c.key.c_str(), c.value.c_str()), w.refused_result);
      EXPECT_FALSE(kwtest::file_exists(file.path())) << "a refused write created the file";
      kwtest::write_file(file.path(), kStored);
      EXPECT_EQ(w.call(arg(c.section).c_str(), c.key.c_str(), c.value.c_str()), w.refused_result);
      EXPECT_EQ(kwtest::read_file(file.path()), kStored);
    }
    // The same writer with sound names does change the file.
    kwtest::write_file(file.path(), kStored);
    // A writer that refused everything would pass all the cases above, and this call rules that
    // out. It holds for the deletes too: one removes k1, the other the whole [Main] section.
    w.call(arg("Main").c_str(), "k1", "new");
    EXPECT_NE(kwtest::read_file(file.path()), kStored) << w.name << " wrote nothing";
  }
}

}  // namespace
