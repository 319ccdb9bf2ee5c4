// The profile exports with section arguments, keys and file names of any
// length and any bytes. Files go to a scratch folder that stands in for the
// host executable's; names are kept inside it.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "kwendel.h"
#include "platform.h"

namespace {
std::string g_dir, g_exe;
void quiet(const char *, const char *) {}

// Unlinks the entries directly inside the scratch folder. The exit handler needs this before
// rmdir, which removes only an empty folder.
void clear() {
  if (DIR *d = opendir(g_dir.c_str())) {
    while (dirent *e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
        unlink((g_dir + "/" + e->d_name).c_str());
    closedir(d);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // mkdtemp replaces the X characters in place, so the template must be a writable array and not a
  // string literal.
  char dir[] = "/tmp/kwendel-fuzz-XXXXXX";
  g_dir = mkdtemp(dir);
  g_exe = g_dir + "/host";
  // The path override and the sink are set here, once, so that they are in force before the first
  // input runs.
  kw::plat::set_executable_path_override(g_exe.c_str());
  kw::plat::set_message_sink(&quiet);
  std::atexit([] {
    clear();
    rmdir(g_dir.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static unsigned calls = 0;
  // Files stay from one input to the next, so a call can meet what earlier ones wrote. Emptying
  // the folder on every 256th run keeps it from growing without end.
  if (++calls % 256 == 0) clear();
  FuzzInput in(data, size);
  const std::uint8_t which = in.byte();
  std::string section = in.text(400), key = in.text(200), value = in.text(300);
  // The file part may name any file below the scratch folder, never above it.
  for (char &c : section)
    if (c == '/' || c == '\\') c = '_';
  if (section.find("..") != std::string::npos) section.replace(section.find(".."), 2, "__");
  const auto s = exact_copy(section), k = exact_copy(key), v = exact_copy(value);
  std::vector<std::uint8_t> block(in.rest());
  // The buffer holds 16,000 bytes, and its non-zero fill means that a NUL found in it was written
  // by a call.
  std::vector<char> out(150 * 64 + 100 * 64, 'Z');
  const auto count = static_cast<int32_t>(block.size());
  switch (which % 12) {
    case 0: KW_WriteIniString_Ex(s.data(), k.data(), v.data()); break;
    case 1:
      // Case 1 is reached only with an odd byte, so the size is never 0: byte 73 gives 73 % 64 =
      // 9.
      KW_ReadIniString_Ex(s.data(), k.data(), out.data(), static_cast<uint32_t>(which % 64));
      break;
    case 2:
      // The block's length doubles as the integer to store, and the read follows the write so that
      // it can find the key.
      KW_Ini_WriteInt_Ex(s.data(), k.data(), count);
      KW_Ini_GetLong_Ex(s.data(), k.data());
      break;
    case 3:
      KW_Ini_GetInt_Ex(s.data(), k.data());
      KW_Ini_DeleteKey_Ex(s.data(), k.data());
      break;
    case 4: KW_Ini_DeleteSection_Ex(s.data()); break;
    case 5: KW_ini_WriteHex_Ex(s.data(), k.data(), block.data(), count); break;
    case 6:
      KW_ini_ReadHex_Ex(s.data(), k.data(), reinterpret_cast<uint8_t *>(out.data()), 64);
      break;
    case 7:
      // The write comes first so that the read meets fresh data under the same section and key;
      // the block may be longer than the 64 passed to the read.
      KW_WriteIniEnc_Ex(s.data(), k.data(), block.data(), count);
      KW_ReadIniEnc_Ex(s.data(), k.data(), reinterpret_cast<uint8_t *>(out.data()), 64);
      break;
    case 8:
      KW_WriteIniEnc(s.data(), k.data(), block.data(), count);
      KW_ReadIniEnc(s.data(), k.data(), reinterpret_cast<uint8_t *>(out.data()), 64);
      break;
    case 9: KW_GetAllKeys_Ex(s.data(), out.data(), 64); break;
    case 10: {
      // Only the section was stripped of slashes above, so the key needs the same treatment before
      // it serves as a file name.
      std::string file = key;
      for (char &c : file)
        if (c == '/' || c == '\\') c = '_';
      KW_GetSections_Ex2(file.c_str(), out.data(), v.data());
      break;
    }
    default:
      KW_SetIniPath_Ex(k.data());
      KW_GetSections_Ex(out.data(), v.data());
      break;
  }
  return 0;
}
