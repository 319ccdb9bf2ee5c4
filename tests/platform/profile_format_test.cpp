// One table of profile-file cases, run through the platform interface: against
// our INI engine natively, and against the real Windows calls under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform.h"
#include "test_support.h"

using namespace std::string_literals;

namespace {

// Runs a table of profile files through the kw::plat calls, checking the result, the bytes put in
// the buffer and the file left on disk. A row's Call value picks the function and decides how the
// other fields are read. The parameterized test writes the row's starting file, makes that one
// call and compares; after a successful write with a key it also reads the key back. The plain
// tests at the end cover what one row can't: deletes that must not create a file, paths that can't
// be written, and several writes in a row.
enum class Call { kString, kInt, kNames, kLines, kWrite };

// Rows are filled in by position, so fields keep this order and a new one belongs at the end.
// Trailing fields left out become nullopt or null, which is how most rows say "file unchanged, no
// exemption". Text holding a NUL needs the s suffix: "k=v\0\0"s has five bytes, while the plain
// literal would turn into a string of three.
struct Row {
  const char *name;
  // An empty string is not the same as nullopt: it makes a file of zero bytes, as
  // empty_file_gets_crlf needs.
  std::optional<std::string> before;  // nullopt: no file
  Call call;
  // Null makes a string read list the section names, whatever the key is.
  const char *section;
  // Null makes a string read list the section's keys, and makes a write delete the whole section.
  const char *key;
  const char *value;       // Write: the value (null deletes); String: the default; Int: unused
  // Must stay below the 256 bytes of the test's buffer, so that there are bytes left behind it to
  // check. Integer reads and writes give 0.
  std::uint32_t size;      // buffer size of the reads
  // Compared over its full length, so bytes after the first NUL count too. Empty means that the
  // buffer isn't checked; a read that should give empty text must therefore say "\0"s, which is
  // one byte long.
  std::string expect_buf;  // reads: bytes up to and including the final NUL(s)
  // For text, the characters without the final NUL. In a list the NUL after each entry counts but
  // the closing one doesn't: "a\0b\0\0" gives 4. A cut string gives size - 1 and a cut list size -
  // 2, so names_cut with size 8 gives 6. Integer reads give the number itself, and writes 1 for
  // success.
  long long expect_result;
  // Looked at only for writes. Read rows that have an exemption still write nullopt here to reach
  // the next field.
  std::optional<std::string> after;  // nullopt: the file is left as it was (or absent)
  // Skips the row on Windows only; the native run still has to pass it.
  const char *wine_exempt;           // why Wine's profile code differs, or null
};

// For files with bare LF breaks, where the engine ends an added line the way the file's other
// lines end.
constexpr const char *kWineWritesCrlf = "Wine rewrites every line with CRLF endings";
// A list that only just fits counts as cut too. Names a and b need five bytes with their NULs, yet
// size 5 gives 3 and size 6 gives 4. The bytes are the same in both rows, so only the result tells
// them apart.
constexpr const char *kWineCutsWithOneNul =
    "Wine ends a cut list of names or keys with one NUL where Windows writes two";
// The rows expect a line of NULs, with or without blanks, to count as blank. A new key therefore
// goes above it, straight after the section's last line with text.
constexpr const char *kWineTakesNulLineForEntry =
    "Wine takes a line of NULs for an entry of an empty name: it rewrites the line empty and adds "
    "the new key after it";
// The rows using this check that a write leaves other lines alone: "k = 1" keeps its spaces when j
// is added, and writing the value a key already has leaves the file as it is.
constexpr const char *kWineTidies =
    "Wine rewrites the whole file tidied (blank lines dropped, spaces around '=' removed)";

// One case a line, wider than the column limit, to read as a table.
// clang-format off
const Row kRows[] = {
    // ---- reading: lines, breaks and white space
    {"crlf", "[App]\r\nkey=value\r\n", Call::kString, "App", "key", nullptr, 100, "value\0"s, 5},
    {"lf_only", "[a]\nk=v\n", Call::kString, "a", "k", nullptr, 100, "v\0"s, 1},
    {"cr_only", "[a]\rk=v\r", Call::kString, "a", "k", nullptr, 100, "v\0"s, 1},
    {"blank_lines", "\r\n\r\n[a]\r\n\r\n\r\nk=v\r\n", Call::kString, "a", "k", nullptr, 100, "v\0"s, 1},
    {"trimmed", "  [ a ]  \r\n \t k  =   v v \t \r\n", Call::kString, "a", "k", nullptr, 100, "v v\0"s, 3},
    {"header_junk", "[a] junk\r\nk=1\r\n", Call::kString, "a", "k", nullptr, 100, "1\0"s, 1},
    {"open_bracket_is_a_line", "[a]\r\n[b\r\nk=1\r\n", Call::kString, "a", "k", nullptr, 100, "1\0"s, 1},
    {"comment_is_no_entry", "[a]\r\n;k=1\r\nk=2\r\n", Call::kString, "a", "k", nullptr, 100, "2\0"s, 1},
    {"split_at_first_equals", "[a]\r\nk = a=b\r\n", Call::kString, "a", "k", nullptr, 100, "a=b\0"s, 3},
    {"empty_value", "[a]\r\nk=\r\n", Call::kString, "a", "k", nullptr, 100, "\0"s, 0},
    {"bare_line_reads_default", "[a]\r\nflag\r\n", Call::kString, "a", "flag", nullptr, 100, "\0"s, 0},
    {"case_insensitive", "[App]\r\nKey=v\r\n", Call::kString, "aPP", "KEY", nullptr, 100, "v\0"s, 1},
    {"case_insensitive_4_to_7_bytes", "[Serial]\r\nPort=1\r\nBaudRt=9600\r\n", Call::kString, "sERIAL", "bAUDrT", nullptr, 100, "9600\0"s, 4},
    {"case_insensitive_8_bytes_and_more", "[Section0005]\r\nLongKeyName=v\r\n", Call::kString, "SECTION0005", "longkeyNAME", nullptr, 100, "v\0"s, 1},
    {"case_folds_only_letters", "[Serial]\r\nPo@t=1\r\n", Call::kString, "Serial", "Po`t", nullptr, 100, "\0"s, 0},
    {"asked_names_trimmed", "[a]\r\nk=v\r\n", Call::kString, " a ", " k ", nullptr, 100, "v\0"s, 1},
    {"first_section_wins", "[a]\r\nk=1\r\n[A]\r\nk=2\r\nj=3\r\n", Call::kString, "a", "j", nullptr, 100, "\0"s, 0},
    {"first_key_wins", "[a]\r\nk=1\r\nk=2\r\n", Call::kString, "a", "k", nullptr, 100, "1\0"s, 1},
    {"double_quotes_removed", "[a]\r\nk=\"val2\"\r\n", Call::kString, "a", "k", nullptr, 100, "val2\0"s, 4},
    {"single_quotes_removed", "[a]\r\nk='x'\r\n", Call::kString, "a", "k", nullptr, 100, "x\0"s, 1},
    {"unequal_quotes_kept", "[a]\r\nk=\"x'\r\n", Call::kString, "a", "k", nullptr, 100, "\"x'\0"s, 3},
    {"cut_to_size", "[a]\r\nk=abcdefgh\r\n", Call::kString, "a", "k", nullptr, 5, "abcd\0"s, 4},
    {"missing_key", "[a]\r\nk=1\r\n", Call::kString, "a", "zz", nullptr, 100, "\0"s, 0},
    {"missing_section", "[a]\r\nk=1\r\n", Call::kString, "b", "k", nullptr, 100, "\0"s, 0},
    {"missing_file", std::nullopt, Call::kString, "a", "k", nullptr, 100, "\0"s, 0},
    {"utf8_mark_skipped", "\xEF\xBB\xBF[a]\r\nk=1\r\n", Call::kString, "a", "k", nullptr, 100, "1\0"s, 1},
    {"nul_line_is_blank", "[s]\r\nk=v\r\n\0"s, Call::kLines, "s", nullptr, nullptr, 100, "k=v\0\0"s, 4},
    {"nul_and_space_line_is_blank", "[s]\r\na=1\r\n\0 \0\t\r\nb=2\r\n"s, Call::kLines, "s", nullptr, nullptr, 100, "a=1\0b=2\0\0"s, 8},
    {"quoted_value_fills_the_buffer", "[a]\r\nk=\"abcd\"\r\n", Call::kString, "a", "k", nullptr, 5, "abcd\0"s, 4, std::nullopt,
     "Wine drops one character when a quoted value exactly fills the buffer"},
    {"comment_line_asked_by_name", "[a]\r\n;k=1\r\n", Call::kString, "a", ";k", nullptr, 100, "\0"s, 0, std::nullopt,
     "Wine reads a ';' line as a key when asked for it by name"},
    {"utf8_mark_bytes_as_they_are", "\xEF\xBB\xBF[a]\r\nk=\xC3\xA9\r\n", Call::kString, "a", "k", nullptr, 100, "\xC3\xA9\0"s, 2,
     std::nullopt, "Wine decodes a file with a UTF-8 mark as UTF-8"},
    {"one_quote_is_kept", "[a]\r\nk=\"\r\n", Call::kString, "a", "k", nullptr, 100, "\"\0"s, 1},
    {"empty_section_name", "x=0\r\n[]\r\nk=1\r\n", Call::kString, "", "k", nullptr, 100, "1\0"s, 1, std::nullopt,
     "Wine sends the empty section name to the lines before the first header"},
    // ---- defaults, and the lists that a null section or key reads
    {"default_loses_trailing_blanks", "[a]\r\n", Call::kString, "a", "zz", "dflt  ", 100, "dflt\0"s, 4},
    {"default_keeps_leading_blanks", "[a]\r\n", Call::kString, "a", "zz", "  d", 100, "  d\0"s, 3},
    {"default_of_a_bare_line", "[a]\r\nzz\r\n", Call::kString, "a", "zz", "d ", 100, "d\0"s, 1},
    {"default_all_blanks", "[a]\r\n", Call::kString, "a", "zz", "   ", 100, "\0"s, 0, std::nullopt,
     "Wine keeps the first blank of a default made only of blanks"},
    {"default_tab_kept", "[a]\r\n", Call::kString, "a", "zz", "d\t", 100, "d\t\0"s, 2},
    {"null_section_lists_names", "[a]\r\nk=1\r\n[b]\r\n", Call::kString, nullptr, "k", "d", 100, "a\0b\0\0"s, 4},
    {"null_key_lists_keys_with_values", "[a]\r\nk=1\r\nflag\r\n;c=1\r\nj=\r\n[b]\r\nx=1\r\n", Call::kString, "a", nullptr, "d", 100, "k\0j\0\0"s, 4},
    {"null_key_list_cut", "[a]\r\nk=1\r\nj=2\r\n", Call::kString, "a", nullptr, nullptr, 4, "k\0\0\0"s, 2, std::nullopt,
     kWineCutsWithOneNul},
    {"null_key_missing_file", std::nullopt, Call::kString, "a", nullptr, "d", 100, "d\0"s, 1},
    {"null_section_missing_file", std::nullopt, Call::kString, nullptr, nullptr, "d", 100, "\0"s, 0},
    {"null_key_missing_section", "[a]\r\nk=1\r\n", Call::kString, "b", nullptr, "d", 100, "d\0"s, 1},
    // ---- integer read
    {"int_negative", "[a]\r\nk=-1\r\n", Call::kInt, "a", "k", nullptr, 0, "", -1},
    {"int_wraps", "[a]\r\nk=4294967297\r\n", Call::kInt, "a", "k", nullptr, 0, "", 1},
    {"int_stops_at_letter", "[a]\r\nk=42A9\r\n", Call::kInt, "a", "k", nullptr, 0, "", 42},
    {"int_hex", "[a]\r\nk=0x1F\r\n", Call::kInt, "a", "k", nullptr, 0, "", 31},
    {"int_no_digits", "[a]\r\nk=abc\r\n", Call::kInt, "a", "k", nullptr, 0, "", 0},
    {"int_empty_gives_default", "[a]\r\nk=\r\n", Call::kInt, "a", "k", nullptr, 0, "", 7},
    {"int_missing_gives_default", "[a]\r\n", Call::kInt, "a", "k", nullptr, 0, "", 7},
    {"int_null_section_reads_names", "[a]\r\n", Call::kInt, nullptr, nullptr, nullptr, 0, "", 0},
    {"int_null_key_reads_keys", "[a]\r\n12=x\r\nj=5\r\n", Call::kInt, "a", nullptr, nullptr, 0, "", 12},
    {"int_null_key_no_keys", "[a]\r\nflag\r\n", Call::kInt, "a", nullptr, nullptr, 0, "", 7},
    {"int_null_key_missing_section", "[a]\r\n", Call::kInt, "b", nullptr, nullptr, 0, "", 7},
    // ---- lists
    {"names_in_order", "k=0\r\n[b]\r\n[a]\r\n;[c]\r\n[A]\r\n", Call::kNames, nullptr, nullptr, nullptr, 100, "b\0a\0A\0\0"s, 6},
    {"names_cut", "[aaaa]\r\n[bbbb]\r\n", Call::kNames, nullptr, nullptr, nullptr, 8, "aaaa\0b\0\0"s, 6, std::nullopt,
     kWineCutsWithOneNul},
    {"names_skip_the_empty_name", "[ab]\r\n[]\r\n[cd]\r\n", Call::kNames, nullptr, nullptr, nullptr, 100, "ab\0cd\0\0"s, 6},
    {"names_fill_the_buffer", "[a]\r\n[b]\r\n", Call::kNames, nullptr, nullptr, nullptr, 5, "a\0b\0\0"s, 3, std::nullopt,
     kWineCutsWithOneNul},
    {"names_fit_exactly", "[a]\r\n[b]\r\n", Call::kNames, nullptr, nullptr, nullptr, 6, "a\0b\0\0"s, 4},
    {"names_missing_file", std::nullopt, Call::kNames, nullptr, nullptr, nullptr, 100, "\0"s, 0},
    {"names_no_sections", "k=1\r\n", Call::kNames, nullptr, nullptr, nullptr, 100, "\0"s, 0},
    {"lines_of_section", "[a]\r\nk=1\r\n;c\r\nflag\r\nq=\"v\"\r\n[b]\r\nj=2\r\n", Call::kLines, "A", nullptr, nullptr, 100, "k=1\0flag\0q=\"v\"\0\0"s, 15},
    {"lines_cut", "[a]\r\nk=1\r\nj=2\r\n", Call::kLines, "a", nullptr, nullptr, 6, "k=1\0\0\0"s, 4},
    {"lines_fill_the_buffer", "[a]\r\nk=1\r\n", Call::kLines, "a", nullptr, nullptr, 5, "k=1\0\0"s, 3},
    {"lines_fit_exactly", "[a]\r\nk=1\r\n", Call::kLines, "a", nullptr, nullptr, 6, "k=1\0\0"s, 4},
    {"lines_missing_section", "[a]\r\nk=1\r\n", Call::kLines, "b", nullptr, nullptr, 100, "\0"s, 0},
    // ---- writing
    {"new_file", std::nullopt, Call::kWrite, "App", "key", "string", 0, "", 1, "[App]\r\nkey=string\r\n"s},
    {"set_keeps_key_spelling", "[a]\r\nK=old\r\nx=1\r\n", Call::kWrite, "a", "k", "new", 0, "", 1, "[a]\r\nK=new\r\nx=1\r\n"s},
    {"same_value_not_rewritten", "[a]\r\nk = v\r\n\r\n", Call::kWrite, "a", "k", "v", 0, "", 1, std::nullopt, kWineTidies},
    {"new_key_after_last_line", "[a]\r\nk=1\r\n\r\n[b]\r\nj=2\r\n", Call::kWrite, "a", "n", "3", 0, "", 1, "[a]\r\nk=1\r\nn=3\r\n\r\n[b]\r\nj=2\r\n"s, kWineTidies},
    {"untouched_lines_kept", "[a]\r\nk = 1\r\n; note\r\n", Call::kWrite, "a", "j", "2", 0, "", 1, "[a]\r\nk = 1\r\n; note\r\nj=2\r\n"s, kWineTidies},
    {"new_key_after_blank_line_of_spaces", "[a]\r\nk=1\r\n  \r\n[b]\r\n", Call::kWrite, "a", "n", "2", 0, "", 1, "[a]\r\nk=1\r\nn=2\r\n  \r\n[b]\r\n"s, kWineTidies},
    {"lf_file_new_key_ends_in_lf", "[a]\nk = 1\n; note\n", Call::kWrite, "a", "j", "2", 0, "", 1, "[a]\nk = 1\n; note\nj=2\n"s, kWineWritesCrlf},
    {"lf_file_new_section_ends_in_lf", "[a]\nk=1", Call::kWrite, "b", "j", "2", 0, "", 1, "[a]\nk=1\n[b]\nj=2\n"s, kWineWritesCrlf},
    {"empty_file_gets_crlf", "", Call::kWrite, "a", "k", "1", 0, "", 1, "[a]\r\nk=1\r\n"s},
    {"new_section_at_end", "[a]\r\nk=1", Call::kWrite, "b", "j", "2", 0, "", 1, "[a]\r\nk=1\r\n[b]\r\nj=2\r\n"s},
    {"delete_key", "[a]\r\nk=1\r\nj=2\r\n", Call::kWrite, "a", "k", nullptr, 0, "", 1, "[a]\r\nj=2\r\n"s},
    {"delete_section", "[a]\r\nk=1\r\n[b]\r\nj=2\r\n", Call::kWrite, "a", nullptr, nullptr, 0, "", 1, "[b]\r\nj=2\r\n"s},
    {"new_key_after_nul_line", "[a]\r\nk=1\r\n\0\0\r\n[b]\r\nj=2\r\n"s, Call::kWrite, "a", "n", "2", 0, "", 1, "[a]\r\nk=1\r\nn=2\r\n\0\0\r\n[b]\r\nj=2\r\n"s, kWineTakesNulLineForEntry},
    {"new_key_after_nul_and_blanks_line", "[a]\r\nk=1\r\n \0\t\0 \r\n[b]\r\n"s, Call::kWrite, "a", "n", "2", 0, "", 1, "[a]\r\nk=1\r\nn=2\r\n \0\t\0 \r\n[b]\r\n"s, kWineTakesNulLineForEntry},
    {"new_key_before_nul_line_at_end", "[a]\r\nk=1\r\n\0"s, Call::kWrite, "a", "n", "2", 0, "", 1, "[a]\r\nk=1\r\nn=2\r\n\0"s, kWineTakesNulLineForEntry},
    {"utf8_mark_kept", "\xEF\xBB\xBF[a]\r\nk=1\r\n", Call::kWrite, "a", "k", "2", 0, "", 1, "\xEF\xBB\xBF[a]\r\nk=2\r\n"s},
};
// clang-format on

// Failures name the row, not its bytes.
void PrintTo(const Row &row, std::ostream *os) { *os << row.name; }

// Each row runs as a test of its own, so one that fails or is skipped doesn't stop the rest.
class ProfileFormat : public ::testing::TestWithParam<Row> {};

TEST_P(ProfileFormat, Row) {
  const Row &row = GetParam();
  // GTEST_SKIP returns from the test, so an exempt row makes no file and no call.
  if (row.wine_exempt && kwtest::on_windows()) GTEST_SKIP() << row.wine_exempt;
  kwtest::TempFile file(kwtest::unique_name(std::string("fmt_") + row.name));
  // Without starting text no file is made, and the call gets a path where nothing exists.
  if (row.before) kwtest::write_file(file.path(), *row.before);
  const char *path = file.path().c_str();
  char buf[256];
  // Filling with a byte other than zero shows two errors that a zeroed buffer would hide: a final
  // NUL that was never written, and a NUL written past the end.
  std::memset(buf, 0x5A, sizeof buf);
  long long result = 0;
  switch (row.call) {
    case Call::kString:
      result = kw::plat::profile_get_string(row.section, row.key, row.value, buf, row.size, path);
      break;
    // The default is 7 so that it can be told from a parsed 0: "k=" with no text gives 7, while
    // "k=abc" has text but no digits and gives 0.
    case Call::kInt: result = kw::plat::profile_get_int(row.section, row.key, 7, path); break;
    case Call::kNames: result = kw::plat::profile_get_section_names(buf, row.size, path); break;
    case Call::kLines:
      result = kw::plat::profile_get_section(row.section, buf, row.size, path);
      break;
    case Call::kWrite:
      // Turned into 1 or 0 so that writes share expect_result with the reads.
      result = kw::plat::profile_write_string(row.section, row.key, row.value, path) ? 1 : 0;
      break;
  }
  EXPECT_EQ(result, row.expect_result);
  if (!row.expect_buf.empty()) {
    // Built with an explicit length, because a string made from the pointer alone would end at the
    // first NUL and lose the rest of a list.
    EXPECT_EQ(std::string(buf, row.expect_buf.size()), row.expect_buf);
    if (row.size > 0) {
      // With size 5, the bytes from buf[5] to buf[255] must still hold the fill. Bytes inside the
      // size but behind the expected text aren't checked.
      EXPECT_TRUE(std::all_of(buf + row.size, buf + sizeof buf, [](char c) { return c == 0x5A; }))
          << "written past the buffer";
    }
  }
  if (row.call == Call::kWrite) {
    // A write row without after text expects its starting bytes back exactly, as
    // same_value_not_rewritten does.
    const std::string expected = row.after ? *row.after : row.before.value_or("");
    EXPECT_EQ(kwtest::read_file(file.path()), expected);
    // A null key is left out because reading with it would list keys instead of looking one up.
    if (row.key && row.expect_result == 1) {  // read back: the value written, or none
      char back[64];
      // The default "(none)" tells a deleted key from one with an empty value, which would read as
      // "". The value written has to fit in 63 characters.
      kw::plat::profile_get_string(row.section, row.key, "(none)", back, sizeof back, path);
      EXPECT_STREQ(back, row.value ? row.value : "(none)") << "read back";
    }
  } else {
    // Reads must leave the file byte for byte as it was, untidy spacing and missing final breaks
    // included. A file that never existed is compared as empty text.
    EXPECT_EQ(kwtest::read_file(file.path()), row.before.value_or("")) << "a read changed the file";
  }
}

// Names each test after its row, as in Table/ProfileFormat.Row/crlf, where googletest would
// otherwise use the row's index. Row names must therefore be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ProfileFormat, ::testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Tries both kinds of delete, first a key and then a whole section. Their results are left
// unchecked; only the missing file matters here.
TEST(ProfileFormatWrite, DeleteFromMissingFileCreatesNothing) {
  kwtest::TempFile file(kwtest::unique_name("fmt_delete_missing"));
  kw::plat::profile_write_string("a", "k", nullptr, file.path().c_str());
  kw::plat::profile_write_string("a", nullptr, nullptr, file.path().c_str());
  // Asks whether the file exists because comparing its text, as the table does, would let an empty
  // file pass.
  EXPECT_FALSE(kwtest::file_exists(file.path()));
}

TEST(ProfileFormatWrite, MissingFolderOrEmptyNameFails) {
  // Nothing creates this folder, so the write has to fail at opening the file and must not make
  // the folder itself.
  const std::string path = kwtest::beside_exe(kwtest::unique_name("no_such_dir", "")) +
                           kw::plat::path_separator() + "x.ini";
  EXPECT_FALSE(kw::plat::profile_write_string("a", "k", "v", path.c_str()));
  EXPECT_FALSE(kwtest::file_exists(path));
  EXPECT_FALSE(kw::plat::profile_write_string("a", "k", "v", ""));
}

// The writes build on each other: the first makes the file and its section, the second adds a key
// to that section, and the third adds a new section at the end.
TEST(ProfileFormatWrite, WrittenValueReadsBack) {
  kwtest::TempFile file(kwtest::unique_name("fmt_roundtrip"));
  const char *path = file.path().c_str();
  ASSERT_TRUE(kw::plat::profile_write_string("Sec", "alpha", "1", path));
  ASSERT_TRUE(kw::plat::profile_write_string("Sec", "beta", "two words", path));
  ASSERT_TRUE(kw::plat::profile_write_string("Other", "alpha", "3", path));
  char buf[64] = {};
  kw::plat::profile_get_string("sec", "BETA", nullptr, buf, sizeof buf, path);
  EXPECT_STREQ(buf, "two words");
  // Both sections have an alpha, so 3 rather than 1 shows that the lookup stays inside the section
  // asked for.
  EXPECT_EQ(kw::plat::profile_get_int("Other", "alpha", 0, path), 3);
  // Keys and sections must stand in the order they were written, with the spelling of the writes
  // and not that of the read above.
  EXPECT_EQ(kwtest::read_file(file.path()),
            "[Sec]\r\nalpha=1\r\nbeta=two words\r\n[Other]\r\nalpha=3\r\n");
}

}  // namespace
