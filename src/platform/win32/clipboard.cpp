// The clipboard through USER32, the text in a global memory block.
#include <windows.h>

#include <cstring>

#include "platform.h"

namespace kw::plat {

std::int32_t clipboard_set_text(const char *text) {
  if (!OpenClipboard(nullptr)) return 0;
  EmptyClipboard();
  const std::size_t n = std::strlen(text) + 1;
  if (HGLOBAL block = GlobalAlloc(GMEM_DDESHARE, n)) {
    if (void *p = GlobalLock(block)) {
      std::memcpy(p, text, n);
      GlobalUnlock(block);
      if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);  // still ours
    } else {
      GlobalFree(block);
    }
  }
  return CloseClipboard() ? 1 : 0;
}

}  // namespace kw::plat
