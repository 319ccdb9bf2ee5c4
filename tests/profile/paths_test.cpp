// Path resolution, name checks and the path-length guard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kwendel.h"
#include "platform.h"
#include "profile/profile.h"
#include "test_support.h"

using namespace kw::profile;

namespace {

// Checks how an ini argument turns into a section and a full path, which names and numbers are
// accepted, and what happens when the path grows too long. Files named in an argument are placed
// beside the executable, so tests replace the executable's path for one scope to control the
// folder and its length. The default path is a global buffer that KW_SetIniPath_Ex fills and that
// keeps its value from one test to the next. One test compares prepare_beside_read, case by case,
// with the separate steps of resolving, checking and measuring.
const char kSep = kw::plat::path_separator();

struct Resolved {
  std::int32_t form;
  std::string section, path;
};

// Both buffers get eight spare bytes filled with 'Z', and the first byte past each nominal size
// must survive the call. Building the strings relies on both texts being terminated, also when the
// argument is refused.
Resolved resolve(const std::string &arg) {
  char section[kSectionBuf + 8], path[kPathBuf + 8];
  std::memset(section, 'Z', sizeof section);
  std::memset(path, 'Z', sizeof path);
  const std::int32_t form = ResolveIniPath(arg.c_str(), section, path);
  EXPECT_EQ(section[kSectionBuf], 'Z');
  EXPECT_EQ(path[kPathBuf], 'Z');
  return {form, section, path};
}

// Replaces the executable path for one test.
class FakeExecutable {
 public:
  // The override gets the text of the member, not of the argument, so the pointer stays valid
  // until the destructor withdraws it.
  explicit FakeExecutable(const std::string &path) : path_(path) {
    kw::plat::set_executable_path_override(path_.c_str());
  }
  // Passes null and not the previous override, so an outer object's path does not come back when
  // an inner one ends.
  ~FakeExecutable() { kw::plat::set_executable_path_override(nullptr); }

 private:
  std::string path_;
};

std::string join(std::initializer_list<std::string> parts) {
  std::string out;
  // The separator goes in only once there is text before it, so a leading separator must be part
  // of the first element.
  for (const std::string &p : parts) out += (out.empty() ? "" : std::string(1, kSep)) + p;
  return out;
}

TEST(ResolveIniPath, FileAndSectionForm) {
  const std::string dir = kwtest::exe_dir();
  const Resolved r = resolve("cfg.ini|Main");
  EXPECT_EQ(r.form, kFormFile);
  EXPECT_EQ(r.section, "Main");
  EXPECT_EQ(r.path, dir + kSep + "cfg.ini");
  // The first bar splits the argument; later ones belong to the section, so "a.ini|b|c" gives
  // "b|c".
  const Resolved bars = resolve("a.ini|b|c");
  EXPECT_EQ(bars.section, "b|c");
  EXPECT_EQ(bars.path, dir + kSep + "a.ini");
  EXPECT_EQ(resolve("cfg.ini|").section, "");
  // A backslash in the file name comes out as the platform's separator.
  EXPECT_EQ(resolve("conf\\y.ini|S").path, join({dir, "conf", "y.ini"}));
  const Resolved plain = resolve("Main");
  EXPECT_EQ(plain.form, kFormDefault);
  EXPECT_EQ(plain.section, "Main");
  EXPECT_EQ(plain.path, std::string(g_default_path));
}

TEST(ResolveIniPath, WithoutExecutablePathFallsBackToDefault) {
  // An empty override stands for an executable path that cannot be had. The argument is then not
  // split at all: "cfg.ini|Main" becomes the section name as a whole.
  FakeExecutable none("");
  const Resolved r = resolve("cfg.ini|Main");
  EXPECT_EQ(r.form, kFormDefault);
  EXPECT_EQ(r.section, "cfg.ini|Main");
  EXPECT_EQ(r.path, std::string(g_default_path));
  EXPECT_EQ(KW_SetIniPath_Ex("x.ini"), 0);
  EXPECT_FALSE(BuildLockInfoPath());
}

TEST(ResolveIniPath, SectionListWithoutExecutablePathReadsTheDefault) {
  kwtest::TempFile dflt(kwtest::unique_name("fallback"));
  kwtest::write_file(dflt.path(), "[only]\r\n");
  // The default must be set before the override below, because KW_SetIniPath_Ex returns 0 without
  // an executable path.
  ASSERT_EQ(KW_SetIniPath_Ex(dflt.name().c_str()), 1);
  FakeExecutable none("");
  char slots[200] = {};
  // "other.ini" is passed over and the section comes from the default file.
  EXPECT_EQ(KW_GetSections_Ex2("other.ini", slots, ""), 1);
  EXPECT_STREQ(slots, "only");
}

TEST(ResolveIniPath, LongArgumentsAreRefusedNotCut) {
  EXPECT_EQ(resolve(std::string(98, 'f') + "|").form, kFormFile);  // 99 characters
  // The five characters of "|Main" are part of the length, so 100 is the first refused, one above
  // the 99 accepted before. A refusal leaves both texts empty.
  for (std::size_t n : {100, 101, 10000}) {
    const Resolved r = resolve(std::string(n - 5, 'f') + "|Main");
    EXPECT_EQ(r.form, kFormRefused) << n;
    EXPECT_EQ(r.section, "");
    EXPECT_EQ(r.path, "");
  }
}

TEST(CheckIniArgs, Bounds) {
  const std::string ok_path(8, 'p');
  // The rows sit on both sides of each limit: section and key need 2 to 60 characters, the number
  // must not be 0 but may be negative, and the path needs at least 8 characters. A path of 300
  // passes here, since its upper limit is not this function's to check.
  const struct {
    std::size_t section, key;
    std::int32_t number;
    std::size_t path;
    int result;
  } cases[] = {{2, 2, 1, 8, 1},  {60, 60, -5, 300, 1}, {1, 2, 1, 8, 0},
               {61, 2, 1, 8, 0}, {2, 1, 1, 8, 0},      {2, 61, 1, 8, 0},
               {2, 2, 0, 8, 0},  {2, 2, 1, 7, 0},      {0, 2, 1, 8, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(CheckIniArgs(std::string(c.section, 's').c_str(), std::string(c.key, 'k').c_str(),
                           c.number, std::string(c.path, 'p').c_str()),
              c.result)
        << c.section << "/" << c.key << "/" << c.number << "/" << c.path;
  }
  EXPECT_EQ(CheckIniArgs(nullptr, "kk", 1, ok_path.c_str()), 0);
}

TEST(SetIniPath, BesideTheExecutable) {
  const std::string app = std::string(1, kSep) + "App";
  FakeExecutable host(app + kSep + "host.exe");
  ASSERT_EQ(KW_SetIniPath_Ex("x.ini"), 1);
  EXPECT_EQ(std::string(g_default_path), app + kSep + "x.ini");
  ASSERT_EQ(KW_SetIniPath_Ex("conf\\y.ini"), 1);
  // Both the default path and LockInfo.dll take their folder from the executable's path, with
  // "host.exe" cut off.
  EXPECT_EQ(std::string(g_default_path), join({app, "conf", "y.ini"}));
  ASSERT_TRUE(BuildLockInfoPath());
  EXPECT_EQ(std::string(g_lockinfo_path), app + kSep + "LockInfo.dll");
  // A separator only at the start is not cut off: the path stays whole.
  FakeExecutable root(std::string(1, kSep) + "host");
  ASSERT_EQ(KW_SetIniPath_Ex("x.ini"), 1);
  EXPECT_EQ(std::string(g_default_path), std::string(1, kSep) + "host" + kSep + "x.ini");
}

TEST(SetPath, GuardAt260Characters) {
  kwtest::MessageCatcher messages;
  // Directory text so that dir + sep + "cfg.ini" has exactly the wanted length.
  for (std::size_t total : {259, 260, 499, 580}) {
    // Takes off one separator and the seven characters of "cfg.ini": a total of 260 needs a folder
    // of 252.
    const std::size_t dir_len = total - 1 - 7;
    std::string dir(dir_len, 'd');
    dir[0] = kSep;
    // The file name "h" is cut off again when the folder is taken, so it adds nothing to the
    // length.
    FakeExecutable host(dir + kSep + "h");
    const int before = messages.count();
    EXPECT_EQ(KW_Ini_GetInt_Ex("cfg.ini|Main", "key"), 0) << total;
    KW_WriteIniString_Ex("cfg.ini|Main", "key", "v");
    const int shown = messages.count() - before;
    if (total < 260) {
      EXPECT_EQ(shown, 0) << total;
    } else {
      // The read and the write each show the message once, so two calls make two; at 259
      // characters neither does.
      EXPECT_EQ(shown, 2) << total;
      EXPECT_EQ(messages.last(), "The ini file path is too long.");
    }
  }
}

// prepare_beside_read takes a read exactly when ResolveIniPath gives the
// "file|section" form, CheckIniArgs passes it and SetPath keeps its path, and
// then with the same section and path.
TEST(PrepareBesideRead, AgreesWithTheResolutionOfEveryCall) {
  // Names of 60 and 61 characters lie on either side of the limit in CheckIniArgs.
  const std::string s60(60, 's'), s61(61, 's'), k60(60, 'k'), k61(61, 'k');
  // The last two rows make arguments of 99 and 100 characters, around the length at which
  // ResolveIniPath refuses.
  const struct {
    std::string arg;
    const char *key;
    std::uint32_t size;
  } cases[] = {{"cfg.ini|Main", "key", 1},
               {"cfg.ini| Main ", " key", 64},
               {"cfg.ini|M", "key", 64},
               {"cfg.ini|" + s60, "key", 64},
               {"cfg.ini|" + s61, "key", 64},
               {"cfg.ini|Main", "k", 64},
               {"cfg.ini|Main", k60.c_str(), 64},
               {"cfg.ini|Main", k61.c_str(), 64},
               {"cfg.ini|Main", nullptr, 64},
               {"cfg.ini|Main", "key", 0},
               {"cfg.ini|Main", "key", 0x80000000u},
               {"Main", "key", 64},
               {"sub\\cfg.ini|Main", "key", 64},
               {"|Main", "key", 64},
               {"a|b|Main", "key", 64},
               {std::string(96, 'f') + "|ab", "key", 64},
               {std::string(97, 'f') + "|ab", "key", 64}};
  // The total is exact only for "cfg.ini". Rows with other file names give other lengths, which is
  // why the expectation measures the resolved path itself.
  for (std::size_t total : {30, 259, 260, 300}) {  // the folder, a separator and "cfg.ini"
    std::string dir(total - 1 - 7, 'd');
    dir[0] = kSep;
    FakeExecutable host(dir + kSep + "h");
    for (const auto &c : cases) {
      BesideRead read;
      const bool taken = prepare_beside_read(read, c.arg.c_str(), c.key, c.size);
      const Resolved r = resolve(c.arg);
      // The expected answer, worked out step by step; comparing with kMaxPath stands in for
      // SetPath, so no message is shown. The cast turns 0x80000000 into a negative number, which
      // CheckIniArgs accepts, while 0 is refused.
      const bool checked = r.form == kFormFile &&
                           CheckIniArgs(r.section.c_str(), c.key, static_cast<std::int32_t>(c.size),
                                        r.path.c_str()) == 1 &&
                           r.path.size() <= kMaxPath;
      ASSERT_EQ(taken, checked) << total << " " << c.arg << " " << (c.key ? c.key : "(null)");
      // The fields mean something only for a read that was taken.
      if (!taken) continue;
      // Built from pointer and length, so the section needs no NUL after it.
      EXPECT_EQ(std::string(read.section.text, read.section.length), r.section);
      EXPECT_EQ(std::string(read.path), r.path);
      EXPECT_EQ(read.path_len, r.path.size());
      // Comparing two char pointers compares addresses, so the key must be the caller's own text
      // and not a copy.
      EXPECT_EQ(read.key.text, c.key);
      EXPECT_EQ(read.key.length, std::strlen(c.key));
    }
  }
  BesideRead read;
  EXPECT_FALSE(prepare_beside_read(read, nullptr, "key", 64));
}

TEST(SetPath, LongDefaultPathShowsMessageAndTouchesNoFile) {
  kwtest::MessageCatcher messages;
  // This test overwrites the global default path with an unusable one, so the old text is kept
  // here and copied back at the end, with its NUL, for the tests that run later.
  const std::string saved = g_default_path;
  // Setting a 304-character name succeeds; the length is only objected to when the write below
  // uses the path.
  ASSERT_EQ(KW_SetIniPath_Ex((std::string(300, 'n') + ".ini").c_str()), 1);
  KW_WriteIniString_Ex("Main", "key", "v");
  EXPECT_EQ(messages.count(), 1);
  std::memcpy(g_default_path, saved.c_str(), saved.size() + 1);
}

}  // namespace
