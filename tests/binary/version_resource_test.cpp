// Reads the version resource back from the built DLL (Windows only: it is a
// PE resource, read with the system's own version calls).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "kwendel.h"

namespace {
// The default name is left to the system's search; main may replace it before the tests run.
const char *g_dll = "Kwendel.dll";

// Looks name up under the first language and codepage pair of the block. A failed lookup gives the
// empty text, so the caller's comparison fails instead of reading a null pointer.
std::string string_value(const std::vector<char> &info, const char *name) {
  struct Lang {
    WORD language, codepage;
  } *langs = nullptr;
  UINT size = 0;
  // The size test makes sure one whole pair is there before langs[0] is read.
  if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void **>(&langs),
                      &size) ||
      size < sizeof(Lang))
    return "";
  char query[128];
  // Language 0x0409 with codepage 0x04B0 would give "\StringFileInfo\040904b0\ProductName".
  snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", langs[0].language,
           langs[0].codepage, name);
  char *value = nullptr;
  if (!VerQueryValueA(info.data(), query, reinterpret_cast<void **>(&value), &size)) return "";
  // value points into info; the returned string is a copy.
  return value;
}

TEST(VersionResource, VersionAndNames) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(g_dll, &handle);
  ASSERT_GT(size, 0u) << "no version resource in " << g_dll;
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(g_dll, 0, size, info.data()));
  VS_FIXEDFILEINFO *fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void **>(&fixed), &len));
  // The major number sits in the high word and the minor in the low one, so 2.4 is 0x00020004.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00020004u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00020004u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);
  EXPECT_EQ(string_value(info, "ProductName"), "Kwendel");
  EXPECT_EQ(string_value(info, "InternalName"), "Kwendel");
  EXPECT_EQ(string_value(info, "FileVersion"), "2.4.0");
  EXPECT_EQ(string_value(info, "ProductVersion"), "2.4.0");
}

TEST(VersionResource, AgreesWithTheHeaderVersion) {
  DWORD handle = 0;
  // A size of 0 leaves the vector empty, which the next line catches before the data is used.
  std::vector<char> info(GetFileVersionInfoSizeA(g_dll, &handle));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(GetFileVersionInfoA(g_dll, 0, static_cast<DWORD>(info.size()), info.data()));
  VS_FIXEDFILEINFO *fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void **>(&fixed), &len));
  EXPECT_EQ(fixed->dwFileVersionMS, (KWENDEL_VERSION_MAJOR << 16u) | KWENDEL_VERSION_MINOR);
  EXPECT_EQ(fixed->dwFileVersionLS, KWENDEL_VERSION_PATCH << 16u);
  EXPECT_EQ(string_value(info, "FileVersion"), KWENDEL_VERSION_STRING);
}

TEST(VersionResource, LoadsAndExportsUndecoratedNames) {
  HMODULE dll = LoadLibraryA(g_dll);
  ASSERT_NE(dll, nullptr);
  // The lookup needs the exact name: a stdcall export decorated as _KW_CRC16_Get8@8 would not be
  // found.
  EXPECT_NE(GetProcAddress(dll, "KW_CRC16_Get8"), nullptr);
  EXPECT_NE(GetProcAddress(dll, "CopyToClipboard"), nullptr);
  using Crc = unsigned short(__cdecl *)(const unsigned char *, int);
  // Through void (*)(), which -Wcast-function-type lets any function pointer pass.
  auto crc =
      reinterpret_cast<Crc>(reinterpret_cast<void (*)()>(GetProcAddress(dll, "KW_CRC16_Get8")));
  ASSERT_NE(crc, nullptr);
#ifndef KWENDEL_STDCALL
  // 0x906E is the standard CRC-16/X-25 check value of these nine digits. Crc is a cdecl type, so a
  // 32-bit stdcall build must not make this call: the stack would be popped twice.
  EXPECT_EQ(crc(reinterpret_cast<const unsigned char *>("123456789"), 9), 0x906E);
#endif
  FreeLibrary(dll);
}
}  // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has already removed its own flags from argv, so the first argument left is the
  // DLL path.
  if (argc > 1) g_dll = argv[1];
  return RUN_ALL_TESTS();
}
