#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform.h"

namespace {

// The executable's path is resolved once; every call still gets it whole or
// not at all, and the override still wins while it is set.
TEST(ExecutablePath, KeptPathFitsEachBufferOrNone) {
  char buf[600];
  const std::uint32_t n = kw::plat::executable_path(buf, sizeof buf);
  ASSERT_GT(n, 0u);
  const std::string path(buf, n);
  EXPECT_EQ(std::strlen(buf), n);
  std::memset(buf, 'Z', sizeof buf);
  EXPECT_EQ(kw::plat::executable_path(buf, n), 0u) << "no room for the NUL";
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(kw::plat::executable_path(buf, n + 1), n);
  EXPECT_EQ(std::string(buf), path);

  kw::plat::set_executable_path_override("forced-host");
  EXPECT_EQ(kw::plat::executable_path(buf, sizeof buf), 11u);
  EXPECT_STREQ(buf, "forced-host");
  EXPECT_EQ(kw::plat::executable_path(buf, 11), 0u);
  kw::plat::set_executable_path_override(nullptr);
  EXPECT_EQ(kw::plat::executable_path(buf, sizeof buf), n);
  EXPECT_EQ(std::string(buf), path);
}

// The folder is the path cut at its last separator, kept with the path, and
// follows the override like the path does.
TEST(ExecutablePath, FolderIsThePathCutAtItsLastSeparator) {
  const char sep = kw::plat::path_separator();
  char path[600], folder[600];
  const std::uint32_t n = kw::plat::executable_path(path, sizeof path);
  ASSERT_GT(n, 0u);
  const std::uint32_t f = kw::plat::executable_folder(folder, sizeof folder);
  ASSERT_GT(f, 0u);
  EXPECT_EQ(std::string(path, f), std::string(folder));
  EXPECT_EQ(path[f], sep);
  EXPECT_EQ(kw::plat::executable_folder(folder, f), 0u) << "no room for the NUL";
  EXPECT_EQ(folder[0], '\0');

  const std::string s(1, sep);
  const struct {
    std::string exe, folder;
  } cases[] = {
      {s + "opt" + s + "app" + s + "host", s + "opt" + s + "app"},
      {s + "host", s + "host"},  // a separator only at the start: the path stays whole
      {"host", "host"},
      {"", ""},
  };
  for (const auto &c : cases) {
    kw::plat::set_executable_path_override(c.exe.c_str());
    EXPECT_EQ(kw::plat::executable_folder(folder, sizeof folder), c.folder.size()) << c.exe;
    EXPECT_EQ(std::string(folder), c.folder) << c.exe;
  }
  kw::plat::set_executable_path_override(nullptr);
  EXPECT_EQ(kw::plat::executable_folder(folder, sizeof folder), f);
}

}  // namespace
