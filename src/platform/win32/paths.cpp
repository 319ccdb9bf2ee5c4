// The executable's path from GetModuleFileNameA, '\' folders, and the one
// message in a message box.
#include <windows.h>

#include "backend.h"
#include "platform.h"

namespace kw::plat {

std::uint32_t backend::executable_path(char *buf, std::uint32_t size) {
  const DWORD n = GetModuleFileNameA(nullptr, buf, size);
  if (n == 0 || n >= size) {  // a cut path names another file: report none
    buf[0] = '\0';
    return 0;
  }
  return n;
}

void backend::show_message(const char *text, const char *caption) {
  MessageBoxA(nullptr, text, caption, MB_ICONWARNING);
}

}  // namespace kw::plat
