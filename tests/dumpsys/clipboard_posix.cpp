// The clipboard on Linux: the desktop's clipboard tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kwendel.h"

namespace {

// Under X11 (the test runner starts Xvfb) the text goes through xclip and is
// read back with it; without a display the copy fails at once.
TEST(Clipboard, CopyAndReadBack) {
  const char *display = std::getenv("DISPLAY");
  if (!display || !*display) {
    EXPECT_EQ(CopyToClipboard("no display"), 0);
    return;
  }
  if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip missing";
  for (const std::string text : {"Kwendel clip; $(not run) `x`", ""}) {
    ASSERT_NE(CopyToClipboard(text.c_str()), 0);
    FILE *p = popen("xclip -selection clipboard -o", "r");
    ASSERT_NE(p, nullptr);
    std::string got;
    char buf[256];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) got.append(buf, n);
    pclose(p);
    EXPECT_EQ(got, text);
  }
}

TEST(Clipboard, NoDisplayGivesZero) {
  const std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(CopyToClipboard("text"), 0);
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}
}  // namespace
