// The executable's path from /proc/self/exe, '/' folders, and the one message
// on standard error.
#include <unistd.h>

#include <cstdio>

#include "backend.h"
#include "platform.h"

namespace kw::plat {

std::uint32_t backend::executable_path(char *buf, std::uint32_t size) {
  const ssize_t n = readlink("/proc/self/exe", buf, size);
  if (n <= 0 || static_cast<std::uint32_t>(n) >= size) {  // a cut path names another file
    buf[0] = '\0';
    return 0;
  }
  buf[n] = '\0';
  return static_cast<std::uint32_t>(n);
}

void backend::show_message(const char *text, const char *) { std::fprintf(stderr, "%s\n", text); }

}  // namespace kw::plat
