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

}  // namespace
