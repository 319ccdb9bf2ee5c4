#include "posix_io.h"

#include <sys/socket.h>
#include <sys/stat.h>

namespace kw::posix {
namespace {

// The stack buffer a read past the expected end goes through: one page, since
// such a read usually meets the end at once.
constexpr std::size_t kTailChunk = 4096;
// What read_sized asks first when no size is known: one page.
constexpr std::size_t kUnknownSizeFirst = 4096;
// The least it grows by once a file turns out longer than its stat said, so a
// file that grows while it is read costs few reads; past that it doubles.
constexpr std::size_t kLeastGrowth = 65536;

}  // namespace

struct timespec timespec_of(std::int64_t ns) {
  struct timespec t;
  t.tv_sec = static_cast<time_t>(ns / kNsPerSecond);
  t.tv_nsec = static_cast<long>(ns % kNsPerSecond);
  return t;
}

std::int64_t clock_ns(clockid_t clock) {
  struct timespec now;
  clock_gettime(clock, &now);
  return ns_of(now);
}

void sleep_ns(std::int64_t ns) {
  struct timespec left = timespec_of(ns);
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void sleep_until_ns(clockid_t clock, std::int64_t wake_ns) {
  const struct timespec wake = timespec_of(wake_ns);
  // clock_nanosleep returns its error instead of setting errno.
  while (clock_nanosleep(clock, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

bool read_full(int fd, char *into, std::size_t n, std::size_t &got) {
  got = 0;
  while (got < n) {
    const ssize_t r = retry_eintr([&] { return read(fd, into + got, n - got); });
    if (r < 0) return false;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

bool append_to_end(int fd, std::string &text) {
  char more[kTailChunk];
  for (;;) {
    const ssize_t r = retry_eintr([&] { return read(fd, more, sizeof more); });
    if (r < 0) return false;
    if (r == 0) return true;
    text.append(more, static_cast<std::size_t>(r));
  }
}

bool read_sized(int fd, std::size_t size, std::string &out) {
  out.clear();
  std::size_t want = size > 0 ? size + 1 : kUnknownSizeFirst;
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) out.resize(used + want);  // grows only once full
    const std::size_t asked = out.size() - used;
    const ssize_t got = retry_eintr([&] { return read(fd, &out[used], asked); });
    if (got < 0) {
      out.clear();
      return false;
    }
    used += static_cast<std::size_t>(got);
    if (got == 0 || (used >= size && static_cast<std::size_t>(got) < asked)) {
      out.resize(used);
      return true;
    }
    want = used < kLeastGrowth ? kLeastGrowth : used;  // double as the file turns out longer
  }
}

bool read_all(int fd, std::string &out) {
  struct stat st;
  const bool sized = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  return read_sized(fd, sized ? static_cast<std::size_t>(st.st_size) : 0, out);
}

bool pwrite_all(int fd, const char *data, std::size_t size, off_t at) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t put = retry_eintr(
        [&] { return pwrite(fd, data + done, size - done, at + static_cast<off_t>(done)); });
    if (put < 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool send_all(int fd, const char *data, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t put =
        retry_eintr([&] { return send(fd, data + done, size - done, MSG_NOSIGNAL); });
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace kw::posix
