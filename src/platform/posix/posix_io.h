#ifndef KW_POSIX_IO_H
#define KW_POSIX_IO_H
// The system-call helpers every Linux service shares: the one EINTR retry, the
// read and write loops, the clock in nanoseconds and the descriptor that closes
// itself. Declared here once, defined in posix_io.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "../stat_in_frame.h"

namespace kw::posix {

constexpr std::int64_t kNsPerSecond = 1000000000;

// A file descriptor closed when it goes out of scope, however the scope ends:
// the engine's containers may throw, and the entry points catch it.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int f = -1) : fd(f) {}
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  ~Descriptor() { reset(); }
  void reset(int f = -1) {
    if (fd >= 0) close(fd);
    fd = f;
  }
  // Hands the descriptor over and forgets it.
  int release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

// Calls `call` again for as long as it fails with EINTR (returns -1 and sets
// errno, as read, write, fcntl and waitpid do); returns its last result.
template <typename Call>
auto retry_eintr(Call call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// A time as nanoseconds since its clock's start.
inline std::int64_t ns_of(const struct timespec &t) {
  return static_cast<std::int64_t>(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}
// The reverse, for a count that is not negative.
struct timespec timespec_of(std::int64_t ns);
// The clock `clock` (CLOCK_REALTIME, CLOCK_MONOTONIC) now, in nanoseconds.
std::int64_t clock_ns(clockid_t clock);
// Sleeps `ns` (under a second or more), the rest again after a signal.
void sleep_ns(std::int64_t ns);
// Sleeps until `clock` shows `wake_ns`; a signal does not make it drift.
void sleep_until_ns(clockid_t clock, std::int64_t wake_ns);

// Reads up to `n` bytes into `into`. Needs: `into` holds `n` bytes. Gives:
// true, with `got` short of `n` only where the file ended; false on a read
// error (errno set), `got` then what came before it.
bool read_full(int fd, char *into, std::size_t n, std::size_t &got);
// Appends the rest of the file to `text`, through a small stack buffer; false
// on a read error, with `text` holding what came before it.
bool append_to_end(int fd, std::string &text);
// Reads the rest of the file into `out`, straight into the string (no large
// buffer on the caller's stack). `size` is what fstat just gave (0 when not
// known): once that much is in, a read that returns less than asked met the
// end, so a file that did not grow costs a single read. False on a read error,
// with `out` empty.
bool read_sized(int fd, std::size_t size, std::string &out);
// read_sized with the size fstat gives for a regular file.
bool read_all(int fd, std::string &out);
// Writes all `size` bytes at offset `at`; false on a write error (errno set).
bool pwrite_all(int fd, const char *data, std::size_t size, off_t at);
// Sends all `size` bytes to the socket `fd` without SIGPIPE; false when the
// peer stops taking them or its send bound runs out.
bool send_all(int fd, const char *data, std::size_t size);

}  // namespace kw::posix

#endif
