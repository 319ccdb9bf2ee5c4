// The clipboard on Windows, read back with the system's own calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "kwendel.h"

namespace {

std::string clipboard_text() {
  // The bracketed texts stand for failure, so a failed comparison shows which step went wrong.
  if (!OpenClipboard(nullptr)) return "<not opened>";
  std::string text = "<no text>";
  if (HANDLE h = GetClipboardData(CF_TEXT))
    if (const char *p = static_cast<const char *>(GlobalLock(h))) {
      // The text is copied while the block is locked. The handle belongs to the clipboard, so it
      // is unlocked but not freed.
      text = p;
      GlobalUnlock(h);
    }
  CloseClipboard();
  return text;
}

TEST(Clipboard, CopyAndReadBack) {
  ASSERT_NE(CopyToClipboard("Kwendel clip"), 0);
  EXPECT_EQ(clipboard_text(), "Kwendel clip");
  ASSERT_NE(CopyToClipboard(""), 0);
  // An empty copy must leave an empty text on the clipboard, not a clipboard without text, which
  // would read "<no text>".
  EXPECT_EQ(clipboard_text(), "");
}

TEST(Clipboard, HeldOpenElsewhereGivesZero) {
  ASSERT_NE(CopyToClipboard("before"), 0);
  // Another program holds the clipboard open: a second process of this test.
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string cmd = std::string("\"") + exe + "\" --gtest_filter=Clipboard.HoldOpenHelper";
  // The child inherits the variable, so it must be set before the process starts. It is removed
  // right after, so the helper test still skips itself in this process.
  SetEnvironmentVariableA("KW_HOLD_CLIPBOARD", "1");
  // Created before the child, which only opens it by name. Being manual-reset, it stays set once
  // signalled.
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "KwendelClipboardHeld");
  STARTUPINFOA si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(
      CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  SetEnvironmentVariableA("KW_HOLD_CLIPBOARD", nullptr);
  // Without this wait the copy could run before the child holds the clipboard, and would succeed.
  ASSERT_EQ(WaitForSingleObject(ready, 20000), WAIT_OBJECT_0);
  EXPECT_EQ(CopyToClipboard("after"), 0);
  // The child has to finish and release the clipboard before the old text can be read back.
  WaitForSingleObject(pi.hProcess, 20000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(ready);
  EXPECT_EQ(clipboard_text(), "before");
}

TEST(Clipboard, HoldOpenHelper) {
  if (!std::getenv("KW_HOLD_CLIPBOARD")) GTEST_SKIP() << "helper of HeldOpenElsewhereGivesZero";
  // A window of its own, as another program's clipboard owner would have.
  HWND owner = CreateWindowExA(0, "STATIC", "holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(owner, nullptr);
  ASSERT_TRUE(OpenClipboard(owner));
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, "KwendelClipboardHeld");
  SetEvent(ready);
  // The hold has to outlast the parent's copy attempt, which starts as soon as the event is set.
  Sleep(1500);
  CloseClipboard();
  DestroyWindow(owner);
}
}  // namespace
