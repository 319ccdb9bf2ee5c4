// Files that break naive parsers, named after what they break: each reads
// without error and a write changes only the line it must.
#include <gtest/gtest.h>

#include <string>

#include "platform.h"
#include "test_support.h"

namespace {

// Each case puts damaged profile bytes in a temporary file, reads or writes them through the
// kw::plat profile calls, and compares the whole file with the bytes it should hold. All but the
// megabyte line start from a fixture beside the test program, which load() copies so that the
// fixture itself is never written to. Where the Windows calls treat such a file differently, the
// byte comparison or the whole case is left out on Windows.
std::string fixture_bytes(const char *name) {
  return kwtest::read_file(
      kwtest::beside_exe(std::string("fixtures") + kw::plat::path_separator() + name));
}

using kwtest::read_string;

class Malformed : public ::testing::Test {
 protected:
  kwtest::TempFile file{kwtest::unique_name("malformed")};
  // Returns the bytes it copied, so that a case can derive the expected file from them. The check
  // is an EXPECT because googletest's ASSERT macros work only in functions returning void, so a
  // missing fixture is reported and the case still runs on.
  std::string load(const char *fixture) {
    const std::string bytes = fixture_bytes(fixture);
    EXPECT_FALSE(bytes.empty()) << fixture << " missing beside the test program";
    kwtest::write_file(file.path(), bytes);
    return bytes;
  }
};

TEST_F(Malformed, BinaryJunkLinesAreSkipped) {
  const std::string before = load("binary_junk.ini");
  EXPECT_EQ(read_string(file.path(), "a", "k"), "1");
  EXPECT_EQ(read_string(file.path(), "b", "j"), "2");
  ASSERT_TRUE(kw::plat::profile_write_string("b", "j", "3", file.path().c_str()));
  EXPECT_EQ(read_string(file.path(), "a", "k"), "1");
  EXPECT_EQ(read_string(file.path(), "b", "j"), "3");
  if (!kwtest::on_windows()) {  // Wine rewrites every line
    std::string expected = before;
    // Rests on the fixture ending in j's one-digit value and a two-byte line break, which puts the
    // digit third from the end. All bytes before it, junk included, must come back unchanged.
    expected.replace(expected.size() - 3, 1, "3");
    EXPECT_EQ(kwtest::read_file(file.path()), expected);
  }
}

TEST_F(Malformed, NulBytesDoNotEndTheFile) {
  if (kwtest::on_windows()) GTEST_SKIP() << "the Windows calls read the file as C text";
  const std::string before = load("nul_bytes.ini");
  EXPECT_EQ(read_string(file.path(), "b", "j"), "2");
  ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "9", file.path().c_str()));
  std::string expected = before;
  // Offset 7 is k's value when the file opens with a three-byte header, a two-byte break and "k=":
  // 3 + 2 + 2.
  expected[7] = '9';
  EXPECT_EQ(kwtest::read_file(file.path()), expected);
}

TEST_F(Malformed, NoFinalLineBreak) {
  load("no_final_break.ini");
  EXPECT_EQ(read_string(file.path(), "a", "k"), "1");
  ASSERT_TRUE(kw::plat::profile_write_string("a", "j", "2", file.path().c_str()));
  // The open last line has to get its break before the new key is added, or the file would read
  // "k=1j=2".
  EXPECT_EQ(kwtest::read_file(file.path()), "[a]\r\nk=1\r\nj=2\r\n");
}

TEST_F(Malformed, CarriageReturnOnlyEndings) {
  load("cr_only.ini");
  EXPECT_EQ(read_string(file.path(), "a", "k"), "1");
  EXPECT_EQ(read_string(file.path(), "b", "j"), "2");
  ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "5", file.path().c_str()));
  EXPECT_EQ(read_string(file.path(), "a", "k"), "5");
  EXPECT_EQ(read_string(file.path(), "b", "j"), "2");
  if (!kwtest::on_windows()) {
    // The changed line keeps its lone CR; a CRLF here would mean that the writer had put in its
    // own line break.
    EXPECT_EQ(kwtest::read_file(file.path()), "[a]\rk=5\r[b]\rj=2\r");
  }
}

TEST_F(Malformed, MegabyteLine) {
  const std::string huge(1 << 20, 'x');
  const std::string before = "[a]\r\nlong=" + huge + "\r\nk=1\r\n";
  kwtest::write_file(file.path(), before);
  EXPECT_EQ(read_string(file.path(), "a", "k"), "1");
  // A size of 100 leaves room for 99 characters and the final NUL, so the long value comes back
  // cut, not refused.
  EXPECT_EQ(read_string(file.path(), "a", "long", 100), std::string(99, 'x'));
  ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "2", file.path().c_str()));
  EXPECT_EQ(read_string(file.path(), "a", "k"), "2");
  if (!kwtest::on_windows()) {
    EXPECT_EQ(kwtest::read_file(file.path()), "[a]\r\nlong=" + huge + "\r\nk=2\r\n");
  }
}

TEST_F(Malformed, Utf8MarkIsSkippedAndKept) {
  load("utf8_mark.ini");
  EXPECT_EQ(read_string(file.path(), "a", "k"), "1");
  char names[32] = {};
  kw::plat::profile_get_section_names(names, sizeof names, file.path().c_str());
  // Were the mark taken as part of the first line, the header would not be found or its name would
  // carry three extra bytes. The comparison stops at the first NUL, so it checks the first name
  // only.
  EXPECT_STREQ(names, "a");
  ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "2", file.path().c_str()));
  EXPECT_EQ(kwtest::read_file(file.path()), "\xEF\xBB\xBF[a]\r\nk=2\r\n");
}

TEST_F(Malformed, Utf16MarkReadsEmptyAndIsNeverRewritten) {
  if (kwtest::on_windows()) GTEST_SKIP() << "the Windows calls read UTF-16 files as text";
  const std::string before = load("utf16_mark.ini");
  EXPECT_EQ(read_string(file.path(), "a", "k"), "");
  // The write has to report failure, because adding single-byte text to a UTF-16 file would spoil
  // it.
  EXPECT_FALSE(kw::plat::profile_write_string("a", "k", "2", file.path().c_str()));
  EXPECT_EQ(kwtest::read_file(file.path()), before);
}

}  // namespace
