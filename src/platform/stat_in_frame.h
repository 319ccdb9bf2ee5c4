#ifndef KW_STAT_IN_FRAME_H
#define KW_STAT_IN_FRAME_H
// The one system call a cached profile read makes on Linux, beside the
// interface (platform.h), which makes it inline in its caller's frame. The
// Linux backend's other calls reach it through posix_io.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace kw::posix {

// lstat made as the system call itself, in the caller's frame, where the call's
// form is known: the C library's lstat waits on the kernel one frame further
// down, and each frame that waits on a system call costs a return the
// processor no longer predicts once it is back.
[[gnu::always_inline]] inline int lstat_in_frame(const char *path, struct stat &st) {
#if defined(__x86_64__) && !defined(__ILP32__)
  long result;
  register long flags asm("r10") = AT_SYMLINK_NOFOLLOW;
  asm volatile("syscall"
               : "=a"(result)
               : "0"(long{SYS_newfstatat}), "D"(long{AT_FDCWD}), "S"(path), "d"(&st), "r"(flags)
               : "rcx", "r11", "memory");
  if (result < 0) {
    errno = static_cast<int>(-result);
    return -1;
  }
  return 0;
#else
  return lstat(path, &st);
#endif
}

}  // namespace kw::posix

#endif
